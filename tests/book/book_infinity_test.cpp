// The page-curl book: set-up, the corner's constraints, the fold, the release and its tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "book_fixture.h"
#include "platform/ui/image.h"

namespace dm::test {
namespace {

constexpr float kEps = 1e-2f;

float Dist(Vector3 a, Vector3 b) { return Vector2::Distance(a.XY(), b.XY()); }

void ExpectNear(Vector3 actual, Vector3 expected, float tol = kEps) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_EQ(actual.z, 0.0f);
}

using BookSetupTest = BookFixture;

TEST_F(BookSetupTest, RightPageCoversTheScreenWithTheSpineAtItsLeftEdge) {
  Build();
  const BookInfinity& b = Book();
  // Screen pixels: the right page is exactly the screen, the left page lies off it.
  const Vector2 sb = ToScreen(b.sb), st = ToScreen(b.st), ebr = ToScreen(b.ebr), ebl = ToScreen(b.ebl);
  EXPECT_NEAR(sb.x, 0, kEps);
  EXPECT_NEAR(sb.y, 0, kEps);
  EXPECT_NEAR(st.x, 0, kEps);
  EXPECT_NEAR(st.y, kHeight, kEps);
  EXPECT_NEAR(ebr.x, kWidth, kEps);
  EXPECT_NEAR(ebr.y, 0, kEps);
  EXPECT_NEAR(ebl.x, -kWidth, kEps);
  EXPECT_NEAR(ebl.y, 0, kEps);
  EXPECT_NEAR(b.radius1, Dist(b.sb, b.ebr), kEps);
  EXPECT_NEAR(b.radius2, std::hypot(b.ebr.x - b.sb.x, b.st.y - b.sb.y), kEps);
  EXPECT_FLOAT_EQ(b.Height(), b.st.y - b.sb.y);
  EXPECT_FALSE(PageOf(b.Left).ActiveSelf());
  EXPECT_FALSE(PageOf(b.Right).ActiveSelf());
  EXPECT_FALSE(b.pageDragging);
  // Mask and shadow sizes follow the page: w × h in canvas units.
  const float w = b.radius1, h = b.Height();
  EXPECT_NEAR(b.ClippingPlane->Transform().Size().x, 2.5f * w, 0.05f);
  EXPECT_NEAR(b.ClippingPlane->Transform().Size().y, 2 * w + h, 0.05f);
  for (const Ref<Image>& image : {b.NextPageClip, b.Shadow, b.ShadowLTR}) {
    EXPECT_NEAR(image->Transform().Size().x, w, 0.05f);
    EXPECT_NEAR(image->Transform().Size().y, h + 0.6f * w, 0.05f);
  }
}

TEST_F(BookSetupTest, DefaultsAndTheBuildersChoices) {
  BookInfinity plain;
  EXPECT_TRUE(plain.interactable);
  EXPECT_TRUE(plain.enableShadowEffect);
  Build();
  EXPECT_FALSE(Book().interactable);  // a resting pointer must not pull an automatic turn
  EXPECT_EQ(parts.flip->ControledBook.Get(), parts.book.Get());
}

using BookCornerTest = BookFixture;

TEST_F(BookCornerTest, CornerStaysInsideBothCircles) {
  Build();
  BookInfinity& b = Book();
  // A grid of follow points far beyond the book in every direction.
  for (float x = -3000; x <= 3000; x += 250) {
    for (float y = -3000; y <= 3000; y += 250) {
      const Vector3 follow(x, y, 0);
      const Vector3 c = b.Calc_C_Position(follow);
      EXPECT_EQ(b.f, follow);
      EXPECT_LE(Dist(c, b.sb), b.radius1 + kEps) << x << ", " << y;
      EXPECT_LE(Dist(c, b.st), b.radius2 + kEps) << x << ", " << y;
    }
  }
}

TEST_F(BookCornerTest, EachConstraintPullsTheCornerOntoItsCircle) {
  Build();
  BookInfinity& b = Book();
  const float r1 = b.radius1, r2 = b.radius2;
  const Vector3 sb = b.sb, st = b.st;
  struct Case {
    const char* what;
    Vector3 follow;
    Vector3 expected;
  };
  // Inside both: unchanged. Beyond radius1 up-right: onto that circle, same direction from sb.
  // Within radius1 but below and right, beyond radius2: onto radius2's circle towards the point.
  const Vector3 upRight = sb + Vector3(r1 * 1.5f, r1 * 0.5f, 0);
  const float a = std::atan2(upRight.y - sb.y, upRight.x - sb.x);
  const Vector3 low = sb + Vector3(r1 * 0.75f, -r1 * 0.6f, 0);
  const float bAngle = std::atan2(low.y - st.y, low.x - st.x);
  ASSERT_LT(Dist(low, sb), r1);
  ASSERT_GT(Dist(low, st), r2);
  const std::vector<Case> cases = {
      {"inside both", sb + Vector3(r1 * 0.5f, r1 * 0.2f, 0), sb + Vector3(r1 * 0.5f, r1 * 0.2f, 0)},
      {"beyond radius1", upRight, sb + Vector3(std::cos(a), std::sin(a), 0) * r1},
      {"beyond radius2", low, st + Vector3(std::cos(bAngle), std::sin(bAngle), 0) * r2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNear(b.Calc_C_Position(c.follow), c.expected, 0.05f);
  }
}

using BookFoldTest = BookFixture;

TEST_F(BookFoldTest, FoldIsThePerpendicularBisectorMeetingTheBottomEdge) {
  Build();
  BookInfinity& b = Book();
  const float w = b.radius1;
  for (Vector3 corner : {b.sb + Vector3(0.8f * w, 0.1f * w, 0), b.sb + Vector3(0.4f * w, 0.5f * w, 0),
                         b.sb + Vector3(-0.2f * w, 0.9f * w, 0), b.sb + Vector3(0.05f * w, 0.3f * w, 0)}) {
    SCOPED_TRACE(ToString(corner));
    Vector3 t1;
    const float angle = b.Calc_T0_T1_Angle(corner, b.ebr, t1);
    EXPECT_FLOAT_EQ(t1.y, b.sb.y);
    EXPECT_EQ(t1.z, 0.0f);
    EXPECT_NEAR(Dist(t1, corner), Dist(t1, b.ebr), 0.05f);
    // The angle runs from the midpoint down to the foot, across the line from corner to rest.
    const Vector2 along(std::cos(angle * kDegToRad), std::sin(angle * kDegToRad));
    const Vector2 across = (b.ebr - corner).XY().Normalized();
    EXPECT_NEAR(along.Dot(across), 0.0f, 1e-4f);
    const Vector2 mid = ((corner + b.ebr) / 2).XY();
    EXPECT_GT((t1.XY() - mid).Dot(along), 0.0f);
  }
}

TEST_F(BookFoldTest, FootIsClampedAtTheSpine) {
  Build();
  BookInfinity& b = Book();
  const float w = b.radius1;
  // Far over the spine, low: the bisector would meet the bottom edge left of the spine.
  const Vector3 corner = b.sb + Vector3(-0.85f * w, 0.95f * w, 0);
  const Vector3 t0 = (corner + b.ebr) / 2;
  const float alpha = std::atan2(b.ebr.y - t0.y, b.ebr.x - t0.x);
  ASSERT_LT(t0.x - (b.ebr.y - t0.y) * std::tan(alpha), b.sb.x);
  Vector3 t1;
  const float angle = b.Calc_T0_T1_Angle(corner, b.ebr, t1);
  EXPECT_FLOAT_EQ(t1.x, b.sb.x);
  EXPECT_FLOAT_EQ(angle, std::atan2(t1.y - t0.y, t1.x - t0.x) * kRadToDeg);

  struct Case {
    float t1x, cornerX, expected;
  };
  // Spine at x = 0: a foot across the spine from the corner goes to the spine, else stays.
  for (const Case& c : std::vector<Case>{{5, -10, 0}, {-5, 10, 0}, {5, 10, 5}, {-5, -10, -5}, {0, 10, 0}}) {
    EXPECT_FLOAT_EQ(b.normalizeT1X({c.t1x, 0, 0}, {c.cornerX, 0, 0}, {0, 0, 0}), c.expected)
        << c.t1x << " corner " << c.cornerX;
  }
}

using BookLayoutTest = BookFixture;

TEST_F(BookLayoutTest, TurningPageFollowsTheCornerWhileThePagesBeneathStayPut) {
  Build();
  BookInfinity& b = Book();
  const Vector3 restWorld = PageOf(b.RightNext).Transform().Position();
  StartTurn(b.ebr + Vector3(-100, 60, 0));
  ASSERT_TRUE(b.pageDragging);
  EXPECT_TRUE(PageOf(b.Left).ActiveSelf());
  EXPECT_TRUE(PageOf(b.Right).ActiveSelf());
  EXPECT_TRUE(b.Shadow->Owner().ActiveSelf());
  const float w = b.radius1;
  for (Vector3 follow : {b.sb + Vector3(0.7f * w, 0.2f * w, 0), b.sb + Vector3(-0.3f * w, 0.6f * w, 0)}) {
    SCOPED_TRACE(ToString(follow));
    b.UpdateBookRTLToPoint(follow);
    Vector3 t1;
    const float a = b.Calc_T0_T1_Angle(b.c, b.ebr, t1);
    const float theta = (a < -90 ? a : a - 180) + 90;
    const RectTransform& left = PageOf(b.Left).Transform();
    const RectTransform& right = PageOf(b.Right).Transform();
    // The face and the page beneath never move: only the masks over them do.
    ExpectNear(left.Position(), restWorld);
    EXPECT_NEAR(left.Rotation(), 0, 1e-3f);
    ExpectNear(PageOf(b.RightNext).Transform().Position(), restWorld);
    ExpectNear(right.Position(), parts.panel->Transform().TransformPoint(b.c));
    EXPECT_NEAR(right.Rotation(), std::atan2(t1.y - b.c.y, t1.x - b.c.x) * kRadToDeg, 1e-3f);
    for (const Ref<Image>& clip : {b.ClippingPlane, b.NextPageClip}) {
      ExpectNear(clip->Transform().Position(), parts.panel->Transform().TransformPoint(t1));
      EXPECT_NEAR(clip->Transform().Rotation(), theta, 1e-3f);
    }
    // Face first under the clipping plane, then the back with the shadow on it.
    SceneObject& clip = b.ClippingPlane->Owner();
    ASSERT_EQ(clip.ChildCount(), 2);
    EXPECT_EQ(clip.Child(0), &PageOf(b.Left));
    EXPECT_EQ(clip.Child(1), &PageOf(b.Right));
    EXPECT_EQ(b.Shadow->Owner().Parent(), &PageOf(b.Right));
    EXPECT_EQ(PageOf(b.RightNext).Parent(), &b.NextPageClip->Owner());
  }
}

TEST_F(BookLayoutTest, ShadowStaysHiddenWhenTheEffectIsOff) {
  BookOptions options;
  options.enableShadowEffect = false;
  Build(options);
  int* flips = CountFlips();
  parts.flip->FlipRightPage();
  for (int i = 0; i < 200 && *flips == 0; ++i) {
    Step();
    ASSERT_FALSE(Book().Shadow->Owner().ActiveInHierarchy()) << "frame " << i;
  }
  EXPECT_EQ(*flips, 1);
}

using BookReleaseTest = BookFixture;

TEST_F(BookReleaseTest, ReleaseWithoutATurnDoesNothing) {
  Build();
  int* flips = CountFlips();
  Book().ReleasePage();
  StepFrames(30);
  EXPECT_EQ(*flips, 0);
  EXPECT_FALSE(Book().currentCoroutine.IsRunning());
}

TEST_F(BookReleaseTest, TieGoesForwardAndCompletesTheTurn) {
  Build();
  BookInfinity& b = Book();
  int* flips = CountFlips();
  StartTurn(b.ebr + Vector3(-50, 50, 0));
  // Straight above the spine: exactly as far from either outer corner.
  b.UpdateBookRTLToPoint({(b.ebl.x + b.ebr.x) / 2, b.sb.y + 0.4f * b.radius1, 0});
  ASSERT_EQ(Dist(b.c, b.ebl), Dist(b.c, b.ebr));
  b.ReleasePage();
  EXPECT_FALSE(b.pageDragging);
  EXPECT_TRUE(b.currentCoroutine.IsRunning());
  StepFrames(30);
  EXPECT_EQ(*flips, 1);
  EXPECT_FALSE(PageOf(b.Left).ActiveSelf());
  EXPECT_FALSE(PageOf(b.Right).ActiveSelf());
  EXPECT_FALSE(b.Shadow->Owner().ActiveSelf());
  EXPECT_FALSE(b.ShadowLTR->Owner().ActiveSelf());
  EXPECT_EQ(PageOf(b.RightNext).Parent(), parts.panel.Get());
  EXPECT_EQ(PageOf(b.Left).Parent(), parts.panel.Get());
}

TEST_F(BookReleaseTest, ReleaseNearerTheOuterCornerTweensBackWithoutFlip) {
  Build();
  BookInfinity& b = Book();
  int* flips = CountFlips();
  const Vector3 restWorld = PageOf(b.RightNext).Transform().Position();
  StartTurn(b.ebr + Vector3(-200, 120, 0));
  ASSERT_LT(Dist(b.c, b.ebr), Dist(b.c, b.ebl));
  b.ReleasePage();
  StepFrames(30);
  EXPECT_EQ(*flips, 0);
  EXPECT_FALSE(b.pageDragging);
  EXPECT_FALSE(PageOf(b.Left).ActiveSelf());
  EXPECT_FALSE(PageOf(b.Right).ActiveSelf());
  EXPECT_EQ(PageOf(b.RightNext).Parent(), parts.panel.Get());
  EXPECT_EQ(PageOf(b.Right).Parent(), parts.panel.Get());
  ExpectNear(PageOf(b.RightNext).Transform().Position(), restWorld);
  // The corner went back towards its rest, 5/6 of the way.
  EXPECT_LT(Dist(b.f, b.ebr), Dist(b.ebr + Vector3(-200, 120, 0), b.ebr) / 6 + 0.1f);
}

// Forward (towards ebl, then Flip) and back (towards ebr, then the tween-back completion).
class BookTweenTest : public BookFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(BookTweenTest, FiveUpdatesAQuarterOfATenthApartThenTheFinish) {
  const bool forward = GetParam();
  Build();
  BookInfinity& b = Book();
  const float w = b.radius1;
  StartTurn(b.sb + (forward ? Vector3(-0.4f * w, 0.5f * w, 0) : Vector3(0.8f * w, 0.2f * w, 0)));
  int* flips = CountFlips();
  double finishedAt = -1;
  b.OnFlip.Add([&] { finishedAt = engine.Time(); });
  const Vector3 start = b.f;
  const Vector3 d = ((forward ? b.ebl : b.ebr) - start) / 6.0f;

  b.ReleasePage();
  std::vector<std::pair<double, Vector3>> updates{{engine.Time(), b.f}};  // the first is immediate
  for (int i = 0; i < 40 && b.currentCoroutine.IsRunning(); ++i) {
    const Vector3 last = b.f;
    Step();
    if (!(b.f == last)) updates.push_back({engine.Time(), b.f});
    if (!b.currentCoroutine.IsRunning() && finishedAt < 0) finishedAt = engine.Time();
  }
  ASSERT_EQ(updates.size(), 5u);
  for (size_t k = 0; k < updates.size(); ++k) {
    ExpectNear(updates[k].second, start + d * static_cast<float>(k + 1), 0.05f);
    if (k > 0) {
      const double gap = updates[k].first - updates[k - 1].first;
      EXPECT_GE(gap, 0.025 - 1e-6);
      EXPECT_LE(gap, 0.025 + 1.0 / 60 + 1e-6);  // a wait ends in the first frame past it
    }
  }
  // The finish follows one more step after the fifth update; only forward raises OnFlip.
  ASSERT_GE(finishedAt, 0);
  EXPECT_GE(finishedAt - updates.back().first, 0.025 - 1e-6);
  EXPECT_EQ(*flips, forward ? 1 : 0);
  EXPECT_FALSE(PageOf(b.Left).ActiveSelf());
  EXPECT_FALSE(PageOf(b.Right).ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Directions, BookTweenTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Forward") : std::string("Back"); });

}  // namespace
}  // namespace dm::test
