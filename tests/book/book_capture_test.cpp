// The screen capture on the turning page: what it shows, one per turn, and what stays held after
// many turns.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "book_fixture.h"
#include "platform/ui/image.h"

namespace dm::test {
namespace {

class BookCaptureTest : public BookFixture {
 protected:
  const Texture* FaceTexture() { return Book().Left->Image->GetSprite().texture.get(); }

  // One whole automatic turn; every new capture seen on the face is remembered weakly.
  void TurnOnce() {
    int* flips = CountFlips();
    parts.flip->FlipRightPage();
    for (int i = 0; i < 600 && *flips == 0; ++i) {
      Step();
      const std::shared_ptr<const Texture>& face = Book().Left->Image->GetSprite().texture;
      if (face && (captures.empty() || captures.back().lock() != face)) captures.push_back(face);
    }
    ASSERT_EQ(*flips, 1);
  }

  struct Held {
    int textures = 0;
    std::size_t bytes = 0;
  };
  Held CapturesHeld() const {
    Held held;
    for (const auto& weak : captures) {
      if (const auto texture = weak.lock()) {
        ++held.textures;
        held.bytes += static_cast<std::size_t>(texture->Width()) * texture->Height() * 4;
      }
    }
    return held;
  }

  std::vector<std::weak_ptr<const Texture>> captures;
};

TEST_F(BookCaptureTest, FaceShowsTheScreenAsItWasWithoutTheBook) {
  Build();
  EXPECT_EQ(FaceTexture(), nullptr);
  // Requested between frames, the capture is taken at the end of the next frame, once it is drawn.
  parts.flip->FlipRightPage();
  background->SetTexture(after);
  Step();
  const Texture* face = FaceTexture();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->Width(), kWidth);
  EXPECT_EQ(face->Height(), kHeight);
  EXPECT_EQ(Book().Left->Image->GetSprite().pivot, Vector2(0.5f, 0.5f));
  // Texel for texel the drawn screen: the book's own pages were still hidden.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {7, 8}, {kWidth - 1, kHeight - 1}, {300, 611}}) {
    const Color expected = after->GetPixel(x, y);
    const Color got = face->GetPixel(x, y);
    EXPECT_NEAR(got.r, expected.r, 1.5f / 255) << x << ", " << y;
    EXPECT_NEAR(got.g, expected.g, 1.5f / 255) << x << ", " << y;
    EXPECT_NEAR(got.b, expected.b, 1.5f / 255) << x << ", " << y;
  }
  EXPECT_FALSE(PageOf(Book().Left).ActiveSelf()) << "the page shows two frames after the start";
  Step();
  EXPECT_TRUE(PageOf(Book().Left).ActiveSelf());
}

TEST_F(BookCaptureTest, EachTurnCapturesOnceAndReleasesThePreviousCapture) {
  BookOptions options;
  options.animationFramesCount = 2;  // short turns: the point is how many, not how they look
  options.pageFlipTime = 0.05f;
  Build(options);
  for (int turn = 0; turn < 3; ++turn) TurnOnce();
  EXPECT_EQ(captures.size(), 3u);
  EXPECT_EQ(CapturesHeld().textures, 1);
}

TEST_F(BookCaptureTest, MemoryAfterTwoHundredTurnsStaysWithinFivePercentOfTenTurns) {
  BookOptions options;
  options.animationFramesCount = 2;
  options.pageFlipTime = 0.05f;
  Build(options);
  for (int turn = 0; turn < 10; ++turn) TurnOnce();
  const Held atTen = CapturesHeld();
  const std::size_t heapAtTen = mallinfo2().uordblks;
  for (int turn = 10; turn < 200; ++turn) TurnOnce();
  const Held atTwoHundred = CapturesHeld();
  const std::size_t heapAtTwoHundred = mallinfo2().uordblks;

  EXPECT_EQ(captures.size(), 200u);
  EXPECT_EQ(atTen.textures, 1);
  EXPECT_EQ(atTwoHundred.textures, 1);
  EXPECT_EQ(atTwoHundred.bytes, static_cast<std::size_t>(kWidth) * kHeight * 4);
  EXPECT_LE(static_cast<double>(atTwoHundred.bytes), 1.05 * static_cast<double>(atTen.bytes));
  // The whole heap too: nothing else of a turn piles up (a capture alone is ~2 MB of it).
  EXPECT_LE(static_cast<double>(heapAtTwoHundred), 1.05 * static_cast<double>(heapAtTen))
      << heapAtTen << " bytes after 10 turns, " << heapAtTwoHundred << " after 200";
}

}  // namespace
}  // namespace dm::test
