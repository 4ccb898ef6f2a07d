// Components advanced at the animation step of every frame (animators, particles, video players).
#pragma once

#include "platform/component.h"
#include "platform/engine.h"

namespace dm {

class AnimatedComponent : public Component {
 public:
  // Called once per frame at the animation step while the component is active and enabled.
  virtual void Animate(float deltaTime) = 0;

  void OnEnable() override;
  void OnDisable() override;
};

// Ticks every enabled AnimatedComponent of its engine, in the order they were enabled.
class AnimationSystem : public EngineSystem {
 public:
  explicit AnimationSystem(Engine& engine) : _engine(engine) {}
  void OnAnimate(float deltaTime) override;

 private:
  Engine& _engine;
};

}  // namespace dm
