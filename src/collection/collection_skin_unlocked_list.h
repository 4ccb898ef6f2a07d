// The collection screen's own stored list of unlocked ids for one genre, kept as decimal ids joined
// by commas ("0,3,5") under the genre key + "_UNLOCKED".
#pragma once

#include <string>
#include <vector>

#include "platform/reactive.h"
#include "state/singleton_component.h"

namespace dm {

class CollectionSkinUnlockedList : public SingletonComponent<CollectionSkinUnlockedList> {
 public:
  static constexpr const char* keyFoot = "_UNLOCKED";

  // Set up by the scene before creation.
  std::string _junleKey = "SKIN_CHARACTER";
  std::string _defaultUnlockedListString = "0";

  void Start() override;

  std::string Key() const { return _junleKey + keyFoot; }
  std::vector<int> Value() const { return _UnlockedItemsRP.Items(); }
  Observable<int> OnAdd() const { return _UnlockedItemsRP.ObserveAdd(); }
  // Appends the id unless the list holds it already; a new id stores the whole list.
  void Add(int id);
  // The stored ids in their order; text outside the format is reported and read as the default.
  std::vector<int> Read() const;
  void Write() const;

  // The stored form of a list: decimal ids joined by single commas.
  static std::string Join(const std::vector<int>& ids);
  // The ids of a stored text in order; false when any piece is not a decimal int or repeats an id.
  static bool Parse(const std::string& text, std::vector<int>& ids);

  std::string TypeName() const override { return "CollectionSkinUnlockedList"; }

 private:
  ReactiveCollection<int> _UnlockedItemsRP;
  Subscription _writer;
};

}  // namespace dm
