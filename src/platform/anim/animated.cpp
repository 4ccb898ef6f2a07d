// Registry-driven ticking of animated components.
#include "platform/anim/animated.h"

#include <vector>

namespace dm {
namespace {

// Keeps one list of animated components shared by all engines, and each system ticks the entries
// of its own engine. Unregister only blanks an entry and the next tick removes it, so components
// may enable or disable others from inside Animate.
struct Entry {
  Component* component;
  IAnimated* animated;
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}
bool s_holes = false;

}  // namespace

void IAnimated::Register(Component* component, IAnimated* animated) {
  for (const Entry& e : Entries()) {
    if (e.component == component) return;
  }
  Entries().push_back({component, animated});
}

void IAnimated::Unregister(Component* component) {
  for (Entry& e : Entries()) {
    if (e.component == component) {
      // Erasing here would shift the entries under a running OnAnimate loop and make it skip a
      // component.
      e.component = nullptr;
      s_holes = true;
    }
  }
}

void AnimationSystem::OnAnimate(float deltaTime) {
  auto& entries = Entries();
  if (s_holes) {
    std::erase_if(entries, [](const Entry& e) { return e.component == nullptr; });
    s_holes = false;
  }
  // Entries added while ticking wait for the next frame.
  const size_t n = entries.size();
  // Walks by index because a Register call during the tick may reallocate the vector and
  // invalidate iterators.
  for (size_t i = 0; i < n; ++i) {
    Component* c = entries[i].component;
    if (!c || &c->GetEngine() != &_engine || !c->IsActiveAndEnabled()) continue;
    IAnimated* a = entries[i].animated;
    Engine::Guard(c, "Animate", [a, deltaTime] { a->Animate(deltaTime); });
  }
}

}  // namespace dm
