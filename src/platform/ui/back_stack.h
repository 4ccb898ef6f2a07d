// The open panels that the back input (Esc, a device's back key) closes, topmost first.
//
// A panel's component registers itself while its panel is open:
//   BackStack::Push(*this, [this] { Close(); });   when the panel opens
//   BackStack::Remove(*this);                       when it closes by other means
// or it simply carries a ClosablePanel, which does both as its object is shown and hidden. Back
// closes the most recently opened panel that is still alive and active; with none open it does
// nothing (the stage screen ignores Esc, and back never quits the game).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"

namespace dm {

class BackStack {
 public:
  // Registers `owner`'s panel as the topmost; pushing an owner again moves it to the top.
  static void Push(Component& owner, std::function<void()> close);
  static void Remove(const Component& owner);
  // Closes the topmost panel (its entry is removed before its close callback runs). False, and
  // nothing happens, when no panel is open. A close callback that throws is logged, not passed on.
  static bool Back();

  static bool IsOpen(const Component& owner);
  // Panels that Back could close now (alive, active and enabled).
  static std::size_t OpenCount();
  static void Clear();

 private:
  struct Entry {
    Ref<Component> owner;
    std::function<void()> close;
  };
  static void Prune();
  static inline std::vector<Entry> s_entries;
};

// A panel root that is on the back stack while its object is active; back hides the object, or
// runs the given close action instead (a panel with a closing animation).
class ClosablePanel : public Component {
 public:
  void SetCloseAction(std::function<void()> close) { _close = std::move(close); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::string TypeName() const override { return "ClosablePanel"; }

 private:
  std::function<void()> _close;
};

}  // namespace dm
