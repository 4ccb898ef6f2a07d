// Re-sizing the page-turn book to a new screen size between turns.
#include "book/book_screen_fit.h"

#include "platform/ui/canvas.h"
#include "platform/ui/screen.h"

namespace dm {

void BookScreenFit::Awake() { _fittedScreen = Screen::Version(); }

void BookScreenFit::LateUpdate() {
  if (Screen::Version() == _fittedScreen || !book || TurnInProgress()) return;
  Fit();
}

Vector2 BookScreenFit::PageSize() const {
  const float s = canvas ? canvas->ScaleFactor() : 1.0f;
  return Screen::Size() / s;
}

bool BookScreenFit::TurnInProgress() const {
  return book->pageDragging || book->currentCoroutine.IsRunning() || (flip && flip->isFlipping);
}

void BookScreenFit::Fit() {
  _fittedScreen = Screen::Version();
  // The canvas follows the screen at the next render; the book's set-up reads world positions now.
  if (canvas) canvas->SyncToScreen();
  const float s = canvas ? canvas->ScaleFactor() : 1.0f;
  const Vector2 page = PageSize();
  // As built: the panel one device pixel wider than two pages, every page slot a page resting on
  // the panel's bottom edge (the masks and shadows are sized by the book's set-up).
  book->GetBookPanel()->Transform().SetSizeWithCurrentAnchors({2 * page.x + 1 / s, page.y});
  for (const Ref<BookPage>& slot : {book->LeftNext, book->RightNext, book->Left, book->Right}) {
    RectTransform& t = slot->Page->Transform();
    t.SetSizeWithCurrentAnchors(page);
    t.SetAnchoredPosition({0, -page.y / 2});
  }
  book->SetUp();
}

}  // namespace dm
