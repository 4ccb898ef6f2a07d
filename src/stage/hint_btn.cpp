// Hint button animation states.
#include "stage/hint_btn.h"

#include "platform/anim/animator.h"
#include "platform/ui/button.h"

namespace dm {

// Shake holds until ResetAnimation plays the idle state; nothing in this class switches back by
// itself.
void HintBtn::Shake() { _animator->Play(SHAKE); }

void HintBtn::ResetAnimation() { _animator->Play(NORMAL); }

Observable<Unit> HintBtn::OnClickAsObservable() const { return _btnHint->OnClickAsObservable(); }

}  // namespace dm
