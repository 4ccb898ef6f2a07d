// Installation of the UI systems into an engine.
#include "platform/ui/ui_root.h"

#include "platform/ui/screen.h"

namespace dm {

// Creates the UI systems and adds them to the engine as plain pointers, events first and renderer
// last; the destructor takes them out in reverse.
UiRoot::UiRoot(Engine& engine, int screenWidth, int screenHeight) : _engine(engine) {
  Screen::SetSize(screenWidth, screenHeight);
  _events = std::make_unique<EventSystem>(engine);
  _tweens = std::make_unique<TweenRunner>(engine);
  _animation = std::make_unique<AnimationSystem>(engine);
  _renderer = std::make_unique<UIRenderer>(engine);
  engine.AddSystem(_events.get());
  engine.AddSystem(_tweens.get());
  engine.AddSystem(_animation.get());
  engine.AddSystem(_renderer.get());
}

UiRoot::~UiRoot() {
  // Removal comes before the members are destroyed, so the engine keeps no pointer to a dead
  // system.
  _engine.RemoveSystem(_renderer.get());
  _engine.RemoveSystem(_animation.get());
  _engine.RemoveSystem(_tweens.get());
  _engine.RemoveSystem(_events.get());
}

}  // namespace dm
