// The guide's finger follows the drawer's pointer state and the hint line every frame.
#include "stage/guide_visibility.h"

#include "stage/line_drawer.h"

namespace dm {

bool GuideVisibility::ShouldShow() const {
  if (_lineDrawer && _lineDrawer->IsPointerDown()) return false;
  return !(_answerLine && _answerLine->ActiveInHierarchy());
}

void GuideVisibility::LateUpdate() {
  if (!finger) return;
  const bool show = ShouldShow();
  if (finger->ActiveSelf() != show) finger->SetActive(show);
}

}  // namespace dm
