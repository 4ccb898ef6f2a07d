// Reading, extending and storing the collection screen's unlocked list.
#include "collection/collection_skin_unlocked_list.h"

#include <algorithm>
#include <charconv>

#include "platform/checked.h"
#include "platform/services/key_value_store.h"

namespace dm {

// Mirrors a list of ids between memory and the key-value store. Start loads it through Read, which
// turns to the default text when the stored one is missing, of another type or malformed. From
// then on Add appends an id, and the add notification makes Write save the whole list again. Join
// and Parse are the two directions of the text form.
void CollectionSkinUnlockedList::Start() {
  // Filled before the writer subscribes: reading the store is not a change to store again.
  _UnlockedItemsRP = ReactiveCollection<int>();
  for (int id : Read()) _UnlockedItemsRP.Add(id);
  _writer = _UnlockedItemsRP.ObserveAdd().Subscribe([this](const int&) { Write(); });
}

void CollectionSkinUnlockedList::Add(int id) {
  const std::vector<int>& items = _UnlockedItemsRP.Items();
  // A repeated id would also make the stored text fail Parse at the next start, and the whole list
  // would give way to the default.
  if (std::find(items.begin(), items.end(), id) != items.end()) return;
  _UnlockedItemsRP.Add(id);
}

std::vector<int> CollectionSkinUnlockedList::Read() const {
  std::vector<int> fallback;
  if (!Parse(_defaultUnlockedListString, fallback)) {
    ReportRejected("the default unlocked list \"" + _defaultUnlockedListString + "\"",
                   "is not a list of decimal ids joined by commas", "starting with no id unlocked");
    // Parse leaves the ids it read before the bad piece, so "0,x" would otherwise still unlock 0.
    fallback.clear();
  }
  KeyValueStore& store = Prefs::Store();
  const std::string key = Key();
  if (!store.HasKey(key)) return fallback;
  if (store.TypeOf(key) != KeyValueStore::Type::String) {
    ReportRejected("stored \"" + key + "\"", "is not a text", "using \"" + _defaultUnlockedListString + "\"");
    return fallback;
  }
  const std::string text = store.GetString(key, _defaultUnlockedListString);
  std::vector<int> ids;
  if (!Parse(text, ids)) {
    ReportRejected("stored \"" + key + "\" \"" + text + "\"", "is not a list of distinct decimal ids joined by commas",
                   "using \"" + _defaultUnlockedListString + "\"");
    return fallback;
  }
  return ids;
}

void CollectionSkinUnlockedList::Write() const { Prefs::Store().SetString(Key(), Join(_UnlockedItemsRP.Items())); }

std::string CollectionSkinUnlockedList::Join(const std::vector<int>& ids) {
  std::string text;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(ids[i]);
  }
  return text;
}

bool CollectionSkinUnlockedList::Parse(const std::string& text, std::vector<int>& ids) {
  ids.clear();
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = text.find(',', begin);
    const std::size_t end = comma == std::string::npos ? text.size() : comma;
    int id = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const auto [stop, error] = std::from_chars(first, last, id);
    // Rejects an empty piece, a number outside int and leftover characters such as the space in "3
    // ". The empty text fails here too, so it does not count as an empty list.
    if (first == last || error != std::errc{} || stop != last) return false;
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return false;
    ids.push_back(id);
    // The last piece is the one with no comma after it. A trailing comma therefore opens one more,
    // empty piece, and "0,3," is rejected.
    if (comma == std::string::npos) return true;
    begin = comma + 1;
  }
}

}  // namespace dm
