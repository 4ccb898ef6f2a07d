// The back stack of open panels and the panel component that registers on it.
#include "platform/ui/back_stack.h"

#include <algorithm>
#include <exception>

#include "platform/log.h"
#include "platform/scene_object.h"

namespace dm {

void BackStack::Prune() {
  std::erase_if(s_entries, [](const Entry& e) { return !e.owner; });
}

void BackStack::Push(Component& owner, std::function<void()> close) {
  Remove(owner);
  s_entries.push_back({Ref<Component>(&owner), std::move(close)});
}

void BackStack::Remove(const Component& owner) {
  std::erase_if(s_entries, [&owner](const Entry& e) { return !e.owner || e.owner.Get() == &owner; });
}

bool BackStack::Back() {
  Prune();
  // Topmost first; a panel whose object is hidden for now is passed over but keeps its place.
  for (auto it = s_entries.rbegin(); it != s_entries.rend(); ++it) {
    if (!it->owner->IsActiveAndEnabled()) continue;
    Entry entry = std::move(*it);
    s_entries.erase(std::next(it).base());
    if (!entry.close) return true;
    const std::string name = entry.owner->Name();  // the close may destroy the panel
    try {
      entry.close();
    } catch (const std::exception& e) {
      Log::Error("back: closing " + name + " failed: " + e.what());
    } catch (...) {
      Log::Error("back: closing " + name + " failed");
    }
    return true;
  }
  return false;
}

bool BackStack::IsOpen(const Component& owner) {
  return std::any_of(s_entries.begin(), s_entries.end(), [&owner](const Entry& e) { return e.owner.Get() == &owner; });
}

std::size_t BackStack::OpenCount() {
  Prune();
  return std::size_t(std::count_if(s_entries.begin(), s_entries.end(),
                                   [](const Entry& e) { return e.owner->IsActiveAndEnabled(); }));
}

void BackStack::Clear() { s_entries.clear(); }

void ClosablePanel::OnEnable() {
  BackStack::Push(*this, [this] {
    if (_close) {
      _close();
    } else {
      Owner().SetActive(false);
    }
  });
}

void ClosablePanel::OnDisable() { BackStack::Remove(*this); }
void ClosablePanel::OnDestroy() { BackStack::Remove(*this); }

}  // namespace dm
