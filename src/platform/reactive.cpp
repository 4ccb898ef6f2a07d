// Subscriptions tied to scene objects, and the game-time scheduling behind Delay.
#include "platform/reactive.h"

#include "platform/component.h"
#include "platform/engine.h"

namespace dm {
namespace {

// Holds subscriptions handed to a scene object and ends them when the object goes.
class SubscriptionHolder : public Component {
 public:
  std::string TypeName() const override { return "SubscriptionHolder"; }
  void OnDestroy() override { items.Clear(); }
  CompositeSubscription items;
};

}  // namespace

void Subscription::AddTo(SceneObject* object) {
  if (!object || !object->IsAlive()) {
    Dispose();
    return;
  }
  auto* holder = object->GetComponent<SubscriptionHolder>();
  if (!holder) holder = object->AddComponent<SubscriptionHolder>();
  holder->items.Add(std::move(*this));
}

void ScheduleAfter(float seconds, std::function<void()> fn, std::shared_ptr<Liveness> life) {
  Engine::Current().Schedule(seconds, std::move(fn), std::move(life));
}

}  // namespace dm
