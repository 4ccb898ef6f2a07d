// The hint button: idle and shake animations, clicks as a stream.
#pragma once

#include "platform/component.h"
#include "platform/reactive.h"

namespace dm {

class Animator;
class Button;

class HintBtn : public Component {
 public:
  static constexpr const char* NORMAL = "Normal";
  static constexpr const char* SHAKE = "Shake";

  Ref<Button> _btnHint;
  Ref<Animator> _animator;

  void Shake();
  void ResetAnimation();
  Observable<Unit> OnClickAsObservable() const;
};

}  // namespace dm
