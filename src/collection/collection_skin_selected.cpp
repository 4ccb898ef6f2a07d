// Reading and storing the collection screen's selected id.
#include "collection/collection_skin_selected.h"

#include "platform/checked.h"
#include "platform/services/key_value_store.h"

namespace dm {

void CollectionSkinSelected::Start() {
  _ItemIdRP.SetValue(Read());
  // Subscribing hands over the current value first, so the id is stored at once.
  _writer = _ItemIdRP.Subscribe([this](const int& id) { Write(id); });
}

int CollectionSkinSelected::Read() const {
  KeyValueStore& store = Prefs::Store();
  if (!store.HasKey(_junleKey)) return _defaultItemId;
  if (store.TypeOf(_junleKey) != KeyValueStore::Type::Int) {
    ReportRejected("stored \"" + _junleKey + "\"", "is not an integer",
                   "selecting " + std::to_string(_defaultItemId));
    return _defaultItemId;
  }
  return store.GetInt(_junleKey, _defaultItemId);
}

void CollectionSkinSelected::Write(int id) const { Prefs::Store().SetInt(_junleKey, id); }

}  // namespace dm
