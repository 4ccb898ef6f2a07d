// The collection panel's open and close buttons.
#include "collection/collection_list.h"

#include "platform/ui/button.h"

namespace dm {

// Switches the collection panel and its close button on and off together. Start connects whichever
// buttons are assigned to Open and Close, which can also be called directly.
void CollectionList::Start() {
  const Ref<CollectionList> self(this);
  if (openBtn) {
    openBtn->OnClickAsObservable()
        .Subscribe([self] {
          if (CollectionList* list = self.Get()) list->Open();
        })
        .AddTo(&Owner());
  }
  if (closeBtn) {
    closeBtn->OnClickAsObservable()
        .Subscribe([self] {
          if (CollectionList* list = self.Get()) list->Close();
        })
        .AddTo(&Owner());
  }
}

void CollectionList::Open() {
  if (collectionPanel) collectionPanel->SetActive(true);
  if (closeBtn) closeBtn->Owner().SetActive(true);
}

void CollectionList::Close() {
  if (collectionPanel) collectionPanel->SetActive(false);
  if (closeBtn) closeBtn->Owner().SetActive(false);
}

// The panel's own active flag is the only record of the state; a missing panel counts as closed.
bool CollectionList::IsOpen() const { return collectionPanel && collectionPanel->ActiveSelf(); }

}  // namespace dm
