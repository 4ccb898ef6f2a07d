// One call that installs the UI layer into an engine: screen size, event system, tweens,
// animated components (animators, particles, video) and the renderer.
//
//   Engine engine;
//   UiRoot ui(engine, 540, 960);   // keep it alive as long as the engine runs
//   ui.Events().InjectPointerDown({270, 480});
//   engine.Step(dt);
//   ui.Renderer().Target();        // this frame's pixels
//
// Systems run at their frame steps: events at input, tweens then animators/particles/video at
// animation, layout then drawing at layout/render.
#pragma once

#include <memory>

#include "platform/engine.h"
#include "platform/anim/animated.h"
#include "platform/ui/event_system.h"
#include "platform/anim/tween.h"
#include "platform/ui/ui_renderer.h"

namespace dm {

class UiRoot {
 public:
  explicit UiRoot(Engine& engine, int screenWidth = 1080, int screenHeight = 1920);
  ~UiRoot();
  UiRoot(const UiRoot&) = delete;
  UiRoot& operator=(const UiRoot&) = delete;

  Engine& GetEngine() { return _engine; }
  EventSystem& Events() { return *_events; }
  TweenRunner& Tweens() { return *_tweens; }
  UIRenderer& Renderer() { return *_renderer; }

 private:
  Engine& _engine;
  std::unique_ptr<EventSystem> _events;
  std::unique_ptr<TweenRunner> _tweens;
  std::unique_ptr<AnimationSystem> _animation;
  std::unique_ptr<UIRenderer> _renderer;
};

}  // namespace dm
