// Registry-driven ticking of animated components.
#include "platform/ui/animated.h"

#include "platform/ui/ui_registry.h"

namespace dm {

// Enabled components sit in one list shared by all engines; each animation step walks it and ticks
// the active ones belonging to this system's engine.
void AnimatedComponent::OnEnable() { UiRegistry<AnimatedComponent>::Add(this); }
void AnimatedComponent::OnDisable() { UiRegistry<AnimatedComponent>::Remove(this); }

void AnimationSystem::OnAnimate(float deltaTime) {
  UiRegistry<AnimatedComponent>::Compact();
  auto& items = UiRegistry<AnimatedComponent>::Items();
  // Indexing with a fresh size check tolerates an Animate call that enables another component.
  for (size_t i = 0; i < items.size(); ++i) {
    AnimatedComponent* c = items[i];
    if (!c || &c->GetEngine() != &_engine || !c->IsActiveAndEnabled()) continue;
    Engine::Guard(c, "Animate", [c, deltaTime] { c->Animate(deltaTime); });
  }
}

}  // namespace dm
