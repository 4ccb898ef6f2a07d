// The screen-sized book after the window is resized: it takes the new size between turns, never
// during one, and the next turn's page covers the new screen exactly.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "book_fixture.h"
#include "platform/script/scene_dump.h"
#include "platform/ui/image.h"

namespace dm::test {
namespace {

constexpr float kEps = 0.05f;

class BookScreenFitTest : public BookFixture {
 protected:
  // Maps the book's panel points to pixels, so the checks hold whatever the canvas scale. The
  // spine sits on the left screen edge and the left page lies wholly off screen: at 720 wide, ebl
  // lands at x = -720. radius1 is compared in panel units instead, as both of its points are.
  void ExpectPageIsTheScreen(int width, int height) {
    const BookInfinity& b = Book();
    const Vector2 sb = ToScreen(b.sb), st = ToScreen(b.st), ebr = ToScreen(b.ebr), ebl = ToScreen(b.ebl);
    EXPECT_NEAR(sb.x, 0, kEps);
    EXPECT_NEAR(sb.y, 0, kEps);
    EXPECT_NEAR(st.y, static_cast<float>(height), kEps);
    EXPECT_NEAR(ebr.x, static_cast<float>(width), kEps);
    EXPECT_NEAR(ebr.y, 0, kEps);
    EXPECT_NEAR(ebl.x, -static_cast<float>(width), kEps);
    EXPECT_NEAR(b.radius1, Vector2::Distance(b.sb.XY(), b.ebr.XY()), kEps);
  }
  // The turning page's face on screen (top-left origin), once it shows.
  std::optional<ScreenRect> FaceOnScreen() { return ScreenRectOf(PageOf(Book().Left)); }
};

struct Size {
  int width, height;
};

class BookScreenFitSizeTest : public BookScreenFitTest, public ::testing::WithParamInterface<Size> {};

TEST_P(BookScreenFitSizeTest, AfterAResizeTheNextTurnCoversTheNewScreen) {
  const Size size = GetParam();
  Build();
  ExpectPageIsTheScreen(kWidth, kHeight);
  Screen::SetSize(size.width, size.height);
  // With no turn running, one frame is enough for the book to take the new size.
  Step();
  ExpectPageIsTheScreen(size.width, size.height);

  int* flips = CountFlips();
  parts.flip->FlipRightPage();
  StepFrames(3);
  // The face has no texture until the screen is captured, so its size shows which screen size the
  // capture used.
  const Texture* face = Book().Left->Image->GetSprite().texture.get();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->Width(), size.width);
  EXPECT_EQ(face->Height(), size.height);
  const std::optional<ScreenRect> rect = FaceOnScreen();
  ASSERT_TRUE(rect);
  EXPECT_NEAR(rect->x, 0, 0.5f);
  EXPECT_NEAR(rect->y, 0, 0.5f);
  EXPECT_NEAR(rect->w, static_cast<float>(size.width), 0.5f);
  EXPECT_NEAR(rect->h, static_cast<float>(size.height), 0.5f);
  // Forty drag steps and five release steps at 0.025 s or more take over 1.1 s, so two seconds see
  // the turn out.
  RunFor(2.0);
  EXPECT_EQ(*flips, 1);
}

// The first two keep the fixture's 9:16 shape; 600x800 is wider (0.75) and 300x1000 narrower
// (0.3), so width and height must be fitted separately.
INSTANTIATE_TEST_SUITE_P(Sizes, BookScreenFitSizeTest,
                         ::testing::Values(Size{720, 1280}, Size{1080, 1920}, Size{600, 800}, Size{300, 1000}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(BookScreenFitTest, AResizeDuringATurnWaitsForTheTurnToEnd) {
  Build();
  int* flips = CountFlips();
  parts.flip->FlipRightPage();
  StepFrames(10);
  ASSERT_TRUE(Book().pageDragging);
  // A copy, to compare with the live corner after the resize.
  const Vector3 ebr = Book().ebr;
  Screen::SetSize(720, 1280);
  // The turn keeps the geometry it started with, to its end.
  for (int i = 0; i < 200 && *flips == 0; ++i) {
    Step();
    // The step that raises OnFlip ends the turn, so the old geometry is no longer required after
    // it.
    if (*flips == 0) {
      ASSERT_EQ(Book().ebr, ebr) << "frame " << i;
    }
  }
  ASSERT_EQ(*flips, 1);
  Step();
  ExpectPageIsTheScreen(720, 1280);
}

}  // namespace
}  // namespace dm::test
