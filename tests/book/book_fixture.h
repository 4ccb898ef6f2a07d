// A 540 × 960 headless screen with a patterned background and the page-turn book in front of it,
// plus helpers to start turns and to map the book's panel points to screen pixels.
#pragma once

#include <memory>
#include <vector>

#include "book/book_builder.h"
#include "platform/render/texture.h"
#include "platform/ui/raw_image.h"
#include "support/ui_fixture.h"

namespace dm::test {

class BookFixture : public UiFixture {
 protected:
  // A checker of 8-pixel cells: a one-pixel shift or a blurred copy shows at every cell edge.
  static std::shared_ptr<Texture> Checker(Color even, Color odd) {
    auto texture = std::make_shared<Texture>(kWidth, kHeight);
    std::vector<Color> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y) * kWidth + x] = ((x / 8 + y / 8) % 2) ? odd : even;
    }
    texture->SetPixels(pixels);
    texture->Apply();
    return texture;
  }

  // The game screen beneath the book, then the book on an overlay canvas in front of it.
  BookParts Build(BookOptions options = {}) {
    Canvas* screen = MakeCanvas("Screen", RenderMode::Overlay, 0);
    SceneObject* picture = Create("Picture", screen->OwnerPtr());
    picture->Transform().Stretch();
    background = picture->AddComponent<RawImage>();
    background->SetRaycastTarget(false);
    background->SetTexture(before);
    Canvas* overlay = MakeCanvas("BookCanvas", RenderMode::Overlay, 10);
    parts = BuildBook(engine, overlay->OwnerPtr(), options);
    Step();  // the book sets itself up at its first frame
    return parts;
  }

  BookInfinity& Book() { return *parts.book; }
  SceneObject& PageOf(const Ref<BookPage>& page) { return *page->Page; }

  // Panel point → screen pixel (the overlay canvas's world is the screen).
  Vector2 ToScreen(Vector3 local) { return parts.panel->Transform().TransformPoint(local).XY(); }

  // Runs the book's start routine to its end: two frame ends, the capture in the first.
  void StartTurn(Vector3 point) {
    Book().StartRoutine(Book().DragRightPageToPoint(point));
    StepFrames(2);
  }

  // Counts OnFlip raises from now on.
  int* CountFlips() {
    auto count = std::make_shared<int>(0);
    flipCounts.push_back(count);
    Book().OnFlip.Add([count] { ++*count; });
    return count.get();
  }

  std::shared_ptr<Texture> before = Checker(Color(0.9f, 0.3f, 0.1f), Color(0.2f, 0.6f, 0.1f));
  std::shared_ptr<Texture> after = Checker(Color(0.3f, 0.3f, 0.95f), Color(0.9f, 0.9f, 0.95f));
  RawImage* background = nullptr;
  BookParts parts;
  std::vector<std::shared_ptr<int>> flipCounts;
};

}  // namespace dm::test
