// The page turn between stages in the game scene: Next with page turns on and off, what each frame
// of the turn shows, and that the game's book ignores a resting pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "book/book_infinity.h"
#include "book/stage_flip.h"
#include "config/remote_config_data_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/game_fixture.h"

namespace dm::test {
namespace {

class BookInGameTest : public GameFixture {
 protected:
  void SolveFirstStageWithPageTurns(bool pageTurns) {
    StartAt(kGameSceneName);
    RemoteConfigDataStore::Instance()->IsPagingAniActive.Value = pageTurns;
    ASSERT_TRUE(AnswerStroke());
    RunFor(1.2);
    ASSERT_TRUE(IsActive("BtnNext"));
  }
  // Taps Next and steps until the flow turns to the next level (the advance hook may first run
  // its own sequence); true once the page started to turn or the next day is shown.
  bool AdvanceThroughNext() {
    const std::string before = DayText();
    Tap("BtnNext");
    for (int i = 0; i < 600; ++i) {
      if (Flow()._pager->isFlipping || DayText() != before) return true;
      Frames(1);
    }
    return false;
  }
  std::string DayText() { return session->GetEngine().FindObject("DayText")->GetComponent<Text>()->GetText(); }
  BookInfinity& Book() { return *session->GetEngine().FindObject("BookPanel")->GetComponent<BookInfinity>(); }
  const Texture* Face() { return Book().Left->Image->GetSprite().texture.get(); }
  bool PageShown() { return Book().Left->Page->ActiveInHierarchy(); }

  // The largest channel difference between the framebuffer and a capture over a screen rectangle
  // (top-left origin, as scene dumps give it).
  float DifferenceFromFace(const ScreenRect& r) {
    const Framebuffer& fb = backend.GetFramebuffer();
    float worst = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); y += 2) {
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); x += 2) {
        const Color a = fb.ReadPixel(x, y);
        const Color b = Face()->GetPixel(x, fb.Height() - 1 - y);
        worst = std::max({worst, std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
      }
    }
    return worst;
  }
};

TEST_F(BookInGameTest, WithPageTurnsOffTheNextDayShowsAtOnceWithoutATurn) {
  SolveFirstStageWithPageTurns(false);
  Flow().FlipToNextStage();
  EXPECT_EQ(DayText(), "Day2");
  EXPECT_FALSE(Flow()._pager->isFlipping);
  RunFor(1.0);
  EXPECT_EQ(Face(), nullptr) << "no capture was taken";
  EXPECT_FALSE(PageShown());
}

TEST_F(BookInGameTest, WithPageTurnsOnThePageTurnsAtTheEndOfTheFrameAndTheNextDayFollowsTwoFrameEndsLater) {
  SolveFirstStageWithPageTurns(true);
  int flips = 0;
  Book().OnFlip.Add([&flips] { ++flips; });
  Flow().FlipToNextStage();
  EXPECT_EQ(DayText(), "Day1");
  Frames(1);
  EXPECT_TRUE(Flow()._pager->isFlipping) << "the turn starts at the end of the frame";
  EXPECT_EQ(DayText(), "Day1");
  EXPECT_EQ(Face(), nullptr);

  Frames(1);  // this frame's end captures the solved screen
  EXPECT_EQ(DayText(), "Day1");
  ASSERT_NE(Face(), nullptr);
  EXPECT_EQ(Face()->Width(), backend.GetFramebuffer().Width());
  EXPECT_EQ(Face()->Height(), backend.GetFramebuffer().Height());
  EXPECT_FALSE(PageShown());
  const ScreenRect whole{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  EXPECT_LE(DifferenceFromFace(whole), 1.5f / 255) << "the face is this frame as drawn";

  Frames(1);  // this frame's end sets the next day up beneath the page, which shows from now on
  EXPECT_EQ(DayText(), "Day2");
  EXPECT_TRUE(PageShown());
  EXPECT_FALSE(IsActive("BtnNext"));

  RunFor(2.0);
  EXPECT_EQ(flips, 1);
  EXPECT_FALSE(PageShown());
  EXPECT_FALSE(Flow()._pager->isFlipping);
  EXPECT_EQ(DayText(), "Day2");
}

TEST_F(BookInGameTest, NoFrameShowsTheNextDayUncoveredWhileThePageLiesOverIt) {
  SolveFirstStageWithPageTurns(true);
  const std::optional<ScreenRect> label = ScreenRectOf(*session->GetEngine().FindObject("DayText"));
  ASSERT_TRUE(label);
  Flow().FlipToNextStage();
  Frames(2);
  ASSERT_NE(Face(), nullptr);
  // The corner starts at the bottom right; the label at the top stays under the flat face for the
  // first part of the turn, in every frame, whatever is set up beneath.
  for (int frame = 0; frame < 18; ++frame) {
    Frames(1);
    SCOPED_TRACE("frame " + std::to_string(frame) + ", " + DayText());
    EXPECT_LE(DifferenceFromFace(*label), 1.5f / 255);
  }
  EXPECT_EQ(DayText(), "Day2");
}

// Through the Next button, whatever the advance hook runs before it turns to the next level.
class BookNextTest : public BookInGameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BookNextTest, NextTurnsThePageExactlyWhenPageTurnsAreOn) {
  const bool pageTurns = GetParam();
  SolveFirstStageWithPageTurns(pageTurns);
  ASSERT_TRUE(AdvanceThroughNext());
  RunFor(2.0);
  EXPECT_EQ(DayText(), "Day2");
  EXPECT_EQ(Face() != nullptr, pageTurns);
  EXPECT_FALSE(PageShown());
}

INSTANTIATE_TEST_SUITE_P(PageTurns, BookNextTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("On") : std::string("Off"); });

TEST_F(BookInGameTest, TheGamesBookIgnoresAPointerRestingOnTheScreen) {
  SolveFirstStageWithPageTurns(true);
  EXPECT_FALSE(Book().interactable);
  int flips = 0;
  Book().OnFlip.Add([&flips] { ++flips; });
  // Next is tapped and the pointer stays there, over the right half, for two turns.
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    if (turn > 0) {
      ASSERT_TRUE(AnswerStroke());
      RunFor(1.2);
    }
    ASSERT_TRUE(AdvanceThroughNext());
    session->Events().InjectPointerMove({Screen::Width() * 0.85f, Screen::Height() * 0.15f});
    RunFor(2.0);
    EXPECT_EQ(flips, turn + 1);
    EXPECT_FALSE(Flow()._pager->isFlipping);
  }
  EXPECT_EQ(DayText(), "Day3");
}

}  // namespace
}  // namespace dm::test
