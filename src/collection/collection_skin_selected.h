// The collection screen's own stored selection for one genre: read at start, stored at once and on
// every change under the genre key.
#pragma once

#include <string>

#include "platform/reactive.h"
#include "state/singleton_component.h"

namespace dm {

class CollectionSkinSelected : public SingletonComponent<CollectionSkinSelected> {
 public:
  // Set up by the scene before creation.
  std::string _junleKey = "SKIN_CHARACTER";
  int _defaultItemId = 0;

  void Start() override;

  int Value() const { return _ItemIdRP.Value(); }
  Observable<int> OnValueChanged() const { return _ItemIdRP.AsObservable(); }
  void Set(int id) { _ItemIdRP.SetValue(id); }
  // The stored id, or _defaultItemId when nothing usable is stored.
  int Read() const;
  void Write(int id) const;

  std::string TypeName() const override { return "CollectionSkinSelected"; }

 private:
  ReactiveProperty<int> _ItemIdRP;
  Subscription _writer;
};

}  // namespace dm
