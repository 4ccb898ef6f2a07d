// The automatic page flip along its parabola.
#include "book/stage_flip.h"

#include <cmath>
#include <string>

#include "book/book_infinity.h"
#include "platform/log.h"

namespace dm {

// Runs one automatic page turn at a time as a routine. Start finds the book and listens for its
// completed turn, and FlipRightPage turns requests down until that is done. An accepted request
// derives a parabola from the book's bottom corners and starts FlipRTL, which waits for the drag
// to begin, steps the corner across and releases the page. The isFlipping flag is cleared by the
// book's OnFlip, not by the end of the routine.
void StageFlip::Start() {
  if (!ControledBook) ControledBook = Owner().GetComponent<BookInfinity>();
  if (!ControledBook) {
    Log::Warning("StageFlip: no BookInfinity on '" + Name() + "'; page turns are skipped");
    return;
  }
  // Through a Ref: the book may outlive this component.
  const Ref<StageFlip> self = this;
  ControledBook->OnFlip.Add([self] {
    if (self) self->PageFlipped();
  });
  _listening = true;
}

void StageFlip::FlipRightPage() {
  if (isFlipping) return;
  if (!_listening || !ControledBook) {
    Log::Warning("StageFlip: FlipRightPage before a book is attached; no page turn");
    return;
  }
  int frames = AnimationFramesCount;
  if (frames < 1) {
    Log::Warning("StageFlip: AnimationFramesCount " + std::to_string(frames) + " is below 1; using 1");
    frames = 1;
  }
  const Vector3 ebr = ControledBook->EndBottomRight();
  const Vector3 ebl = ControledBook->EndBottomLeft();
  const float n = static_cast<float>(frames);
  const float xc = (ebr.x + ebl.x) * 0.5f;
  // With corners at x = 100 and -100 and y = -50, xc is 0, xl 90 and h 45, so the path starts at
  // (90, -45), just inside the corner.
  const float xl = (ebr.x - ebl.x) * 0.5f * 0.9f;
  const float h = std::fabs(ebr.y) * 0.9f;
  // FlipRTL divides by xl squared. Refusing before isFlipping is set keeps later requests
  // possible.
  if (!(xl > 0.0f)) {
    Log::Warning("StageFlip: the book has no page width yet; no page turn");
    return;
  }
  isFlipping = true;
  const float frameTime = PageFlipTime / n;
  const float dx = 2 * xl / n;
  StartRoutine(FlipRTL(xc, xl, h, frameTime, dx));
}

void StageFlip::PageFlipped() { isFlipping = false; }

Routine StageFlip::FlipRTL(float xc, float xl, float h, float frameTime, float dx) {
  const int frames = AnimationFramesCount < 1 ? 1 : AnimationFramesCount;
  // From near the outer bottom corner up over the spine and down towards the left page's corner.
  auto y = [xc, xl, h](float x) { return -(h / (xl * xl)) * (x - xc) * (x - xc); };
  float x = xc + xl;
  co_await ControledBook->DragRightPageToPoint(Vector3(x, y(x), 0));
  // Each position is shown before its wait, so the last one lies one dx short of the far end, and
  // the release covers the rest.
  for (int i = 0; i < frames; ++i) {
    ControledBook->UpdateBookRTLToPoint(Vector3(x, y(x), 0));
    co_await WaitSeconds{frameTime};
    x -= dx;
  }
  ControledBook->ReleasePage();
}

}  // namespace dm
