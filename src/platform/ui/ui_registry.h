// Small registries of live UI components, so per-frame systems never search the whole scene.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dm {

// Components of one kind in order of registration. Removal leaves a hole that the next Compact
// fills, so a system can tick the list while callbacks add or remove entries.
template <class T>
class UiRegistry {
 public:
  static void Add(T* item) {
    auto& items = Items();
    if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
  }
  static void Remove(T* item) {
    for (auto& slot : Items()) {
      if (slot == item) {
        slot = nullptr;
        Holes() = true;
      }
    }
  }
  static void Compact() {
    if (!Holes()) return;
    std::erase(Items(), nullptr);
    Holes() = false;
  }
  static std::vector<T*>& Items() {
    static std::vector<T*> items;
    return items;
  }

 private:
  static bool& Holes() {
    static bool holes = false;
    return holes;
  }
};

// Bumped whenever a canvas, ray-cast target or mask appears, disappears or changes its
// ray-cast flag: the event system's cached target list is rebuilt on the next cast.
struct UiStructure {
  static void Changed() { ++s_version; }
  static std::uint64_t Version() { return s_version; }

 private:
  static inline std::uint64_t s_version = 1;
};

}  // namespace dm
