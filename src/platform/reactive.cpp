// Subscriptions tied to scene objects, and the game-time scheduling behind Delay.
#include "platform/reactive.h"

#include "platform/engine.h"
#include "platform/scene_object.h"

namespace dm {

void Subscription::AddTo(SceneObject* object) {
  if (!object || !object->IsAlive()) {
    Dispose();
    return;
  }
  object->KeepSubscription(std::move(*this));
}

void ScheduleAfter(float seconds, std::function<void()> fn, std::shared_ptr<Liveness> life) {
  Engine::Current().Schedule(seconds, std::move(fn), std::move(life));
}

}  // namespace dm
