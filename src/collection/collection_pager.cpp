// Showing one collection page at a time.
#include "collection/collection_pager.h"

#include <algorithm>

#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace dm {

// Keeps one index as the state of the screen: the first display and both buttons go through
// ShowPage, which clamps the index and then sets pages, dots and button visibility from it. The
// click handlers hold a Ref and test it, so a click that outlives the pager does nothing.
void CollectionPager::Awake() { ShowPage(0); }

void CollectionPager::Start() {
  const Ref<CollectionPager> self(this);
  if (_prevBtn) {
    _prevBtn->OnClickAsObservable()
        .Subscribe([self] {
          if (CollectionPager* pager = self.Get()) pager->ShowPage(pager->PageIndex() - 1);
        })
        .AddTo(&Owner());
  }
  if (_nextBtn) {
    _nextBtn->OnClickAsObservable()
        .Subscribe([self] {
          if (CollectionPager* pager = self.Get()) pager->ShowPage(pager->PageIndex() + 1);
        })
        .AddTo(&Owner());
  }
}

void CollectionPager::ShowPage(int index) {
  // The inner max keeps the upper bound at 0 when there are no pages, because clamp needs its low
  // bound not above its high one. With two pages, 2 becomes 1 and -1 becomes 0.
  _index = std::clamp(index, 0, std::max(0, PageCount() - 1));
  for (int i = 0; i < PageCount(); ++i) {
    if (const Ref<SceneObject>& page = _pages[static_cast<std::size_t>(i)]) page->SetActive(i == _index);
  }
  for (std::size_t i = 0; i < _dots.size(); ++i) {
    if (_dots[i]) _dots[i]->SetColor(static_cast<int>(i) == _index ? _dotOn : _dotOff);
  }
  if (_prevBtn) _prevBtn->Owner().SetActive(_index > 0);
  if (_nextBtn) _nextBtn->Owner().SetActive(_index + 1 < PageCount());
}

}  // namespace dm
