// A page forwarding its tiles' taps.
#include "collection/collection_page.h"

namespace dm {

// Merges the taps of the page's tiles into one selection and one activation stream, skipping empty
// slots; tiles added after Start are not forwarded.
void CollectionPage::Start() {
  for (const Ref<CollectionItem>& item : _Items) {
    if (!item) continue;
    Subject<int> select = SelectSbj;
    Subject<int> activate = ActivateSbj;
    item->OnButtonTapped().Subscribe([select](const int& id) { select.OnNext(id); }).AddTo(&Owner());
    item->OnAdButtonTapped().Subscribe([activate](const int& id) { activate.OnNext(id); }).AddTo(&Owner());
  }
}

}  // namespace dm
