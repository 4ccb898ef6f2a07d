// Turns the right page of a BookInfinity over by itself: the corner follows a parabola over the
// spine in AnimationFramesCount timed steps, then the book is let go and completes the turn.
#pragma once

#include <cstdint>

#include "book/book_page.h"
#include "platform/component.h"
#include "platform/routine.h"

namespace dm {

class BookInfinity;

class StageFlip : public Component {
 public:
  FlipModeInfinity Mode = FlipModeInfinity::RightToLeft;
  float PageFlipTime = 1;         // seconds taken by the timed steps of one turn
  float TimeBetweenPages = 1;
  float DelayBeforeStarting = 0;
  bool AutoStartFlip = true;      // no turn ever starts on its own
  Ref<BookInfinity> ControledBook;
  std::int32_t AnimationFramesCount = 40;
  bool isFlipping = false;        // from an accepted request until the book's OnFlip

  void Start() override;
  // One automatic right-to-left turn; ignored while one is in progress.
  void FlipRightPage();
  void PageFlipped();
  Routine FlipRTL(float xc, float xl, float h, float frameTime, float dx);

 private:
  bool _listening = false;
};

}  // namespace dm
