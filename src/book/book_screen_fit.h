// Keeps the page-turn book the size of the screen: after the window is resized, once no turn is in
// progress, the panel and its page slots take the new size and the book is set up again, so the
// next capture fills the turning page exactly.
#pragma once

#include "book/book_infinity.h"
#include "book/stage_flip.h"
#include "platform/component.h"

namespace dm {

class Canvas;

class BookScreenFit : public Component {
 public:
  Ref<BookInfinity> book;
  Ref<StageFlip> flip;    // a turn it runs is left to finish at the size it started with
  Ref<Canvas> canvas;     // the overlay canvas the book is on; unset: a scale factor of 1

  void Awake() override;
  void LateUpdate() override;
  // The page size in canvas units for the current screen.
  Vector2 PageSize() const;

 private:
  bool TurnInProgress() const;
  void Fit();

  unsigned _fittedScreen = 0;
};

}  // namespace dm
