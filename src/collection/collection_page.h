// One page of the collection screen: its tiles in order, and the taps of all of them as two streams.
#pragma once

#include <vector>

#include "collection/collection_item.h"
#include "platform/component.h"
#include "platform/reactive.h"

namespace dm {

class CollectionPage : public Component {
 public:
  // Set up by the scene.
  std::vector<Ref<CollectionItem>> _Items;
  // Scene content announcing skins still to come; the code leaves it as the scene made it.
  Ref<SceneObject> _comingSoonTxt;

  // Forwards every tile's taps into the page's streams for as long as the page lives.
  void Start() override;

  const std::vector<Ref<CollectionItem>>& Items() const { return _Items; }
  // Ids of tiles whose main button was tapped.
  Observable<int> OnSelected() const { return SelectSbj.AsObservable(); }
  // Ids of tiles whose advertisement button was tapped.
  Observable<int> OnActivated() const { return ActivateSbj.AsObservable(); }

  std::string TypeName() const override { return "CollectionPage"; }

 private:
  Subject<int> SelectSbj;
  Subject<int> ActivateSbj;
};

}  // namespace dm
