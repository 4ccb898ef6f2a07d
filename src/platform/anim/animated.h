// Components advanced at the animation step of every frame (animators, particles, video players).
#pragma once

#include "platform/component.h"
#include "platform/engine.h"

namespace dm {

// Implemented by components that animate; they register while enabled (see AnimatedComponent,
// or call Register/Unregister from OnEnable/OnDisable when the component has another base).
class IAnimated {
 public:
  virtual ~IAnimated() = default;
  // Called once per frame at the animation step while the component is active and enabled.
  virtual void Animate(float deltaTime) = 0;

  static void Register(Component* component, IAnimated* animated);
  static void Unregister(Component* component);
};

// Subclasses that override OnEnable/OnDisable call these too.
class AnimatedComponent : public Component, public IAnimated {
 public:
  void OnEnable() override { Register(this, this); }
  void OnDisable() override { Unregister(this); }
};

// Ticks every registered animated component of its engine, in the order they were enabled.
class AnimationSystem : public EngineSystem {
 public:
  explicit AnimationSystem(Engine& engine) : _engine(engine) {}
  void OnAnimate(float deltaTime) override;

 private:
  Engine& _engine;
};

}  // namespace dm
