// The cross-promotion button on the stage screen: hidden while a stage is played, shown with Next,
// gone once Next is tapped or another level is picked from the stage list, and opening only on a tap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/system_info.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/game_scene.h"
#include "shell/our_games_video_clip.h"
#include "shell/rating_panel.h"
#include "stagelist/grid_item.h"
#include "stagelist/infinite_vertical_grid_scroll.h"
#include "stagelist/stage_list_manager.h"
#include "state/cleared_stage_level.h"
#include "state/prefs_utility.h"
#include "support/game_fixture.h"
#include "support/opened_urls.h"

namespace dm::test {
namespace {

// The tests load the real game scene with Start, drive it with injected input and simulated time,
// and then look at scene objects by name. Start writes the saved state before the scene loads, and
// the other helpers reach into the session it starts, so it has to come first. Solve only
// completes the stroke; the buttons follow about a second of simulated time later, so the tests
// run the clock between solving and looking.
class CrossPromotionHooksTest : public GameFixture {
 protected:
  // `cleared` is the last level already done, so play begins one level further: 0 shows Day1 and 5
  // opens level 6. The half second at the end lets the scene run in before a test looks at it.
  void Start(int cleared = 0) {
    // Asked for a rating already, so the rating card never covers the buttons.
    Prefs::Store().SetInt(RatingPanel::ALREADY_RATED_KEY, RatingPanel::ALREADY_RATED);
    Prefs::Store().SetInt("GDPR_OK", 0);
    Services::SetSettings(Settings::Load(std::string(DOODLEMERE_ASSET_DIR) + "/settings.json"));
    ClearedStageLevel::SetValue(cleared);
    StartAt(kGameSceneName);
    RunFor(0.5);
  }
  bool CrossPromoShown() { return IsActive("BtnCrossPromo"); }
  // Works while the button is hidden too, as the clip-size test needs right after Start. Both
  // lookups must succeed, since their results are dereferenced directly.
  OurGamesVideoClip& Promo() {
    return *session->GetEngine().FindObject("BtnCrossPromo", false)->GetComponent<OurGamesVideoClip>();
  }
  std::string DayText() { return session->GetEngine().FindObject("DayText")->GetComponent<Text>()->GetText(); }
  void Solve() {
    ASSERT_TRUE(AnswerStroke());
    ASSERT_TRUE(Flow().IsSucceeded());
  }
  // Opens the stage list and taps the item for `level`.
  void PickFromStageList(int level) {
    Tap("BtnStageListOpen");
    Frames(2);
    auto* list = session->GetEngine().FindObject("StageListManager")->GetComponent<StageListManager>();
    // Only the items that CurrentItems returns are searched; a level not among them ends in the
    // FAIL below.
    for (RectTransform* item : list->_stageList->CurrentItems()) {
      auto* gridItem = item->Owner().GetComponent<GridItem>();
      // Index counts from zero: level 3 is the item with Index 2.
      if (!gridItem || gridItem->Index != level - 1) continue;
      const auto rect = ScreenRectOf(item->Owner());
      ASSERT_TRUE(rect);
      const Vector2 centre = rect->CenterLowerLeftOrigin(static_cast<float>(Screen::Height()));
      session->Events().InjectPointerDown(centre);
      session->Events().InjectPointerUp(centre);
      Frames(2);
      return;
    }
    FAIL() << "no list item for level " << level;
  }
};

TEST_F(CrossPromotionHooksTest, HiddenWhilePlayingShownWithNextAndGoneWhenNextIsTapped) {
  Start();
  EXPECT_FALSE(CrossPromoShown()) << "hidden when the screen starts";
  Solve();
  // The two waits bracket the delay: at 0.9 seconds both buttons are still off, at 1.1 both are
  // on.
  RunFor(0.9);
  EXPECT_FALSE(CrossPromoShown());
  EXPECT_FALSE(IsActive("BtnNext"));
  RunFor(0.2);
  EXPECT_TRUE(IsActive("BtnNext"));
  EXPECT_TRUE(CrossPromoShown()) << "shown together with Next";
  Tap("BtnNext");
  EXPECT_TRUE(IsActive("BtnNext")) << "Next stays while the coins fly";
  EXPECT_FALSE(CrossPromoShown()) << "gone at the tap";
  RunFor(3.0);
  EXPECT_EQ(DayText(), "Day2");
  EXPECT_FALSE(CrossPromoShown()) << "hidden on the next stage";
}

TEST_F(CrossPromotionHooksTest, ALevelPickedFromTheListWhileNextWaitsHidesItForThePickedLevel) {
  Start(5);
  Solve();
  RunFor(1.1);
  ASSERT_TRUE(CrossPromoShown());
  PickFromStageList(3);
  EXPECT_EQ(DayText(), "Day3") << "the list's pick plays its level";
  EXPECT_FALSE(IsActive("BtnNext"));
  EXPECT_FALSE(CrossPromoShown()) << "no store page reachable over the picked level";
  // Two seconds outlast the delay of about one second after a solve, so a reveal left over from
  // the earlier solve would show up here.
  RunFor(2.0);
  EXPECT_FALSE(CrossPromoShown());
  Solve();
  RunFor(1.1);
  EXPECT_TRUE(CrossPromoShown()) << "the picked level's own solve shows it again";
}

TEST_F(CrossPromotionHooksTest, ItOpensTheShownGamesPageOnATapAndNothingWithout) {
  OpenedUrls urls;
  Start();
  Solve();
  RunFor(1.1);
  ASSERT_TRUE(CrossPromoShown());
  RunFor(2.0);
  EXPECT_TRUE(urls.Urls().empty()) << "nothing opens by itself";
  const OurGamesVideoClip& promo = Promo();
  ASSERT_GE(promo.index, 0);
  ASSERT_LT(promo.index, static_cast<int>(promo._ourGameDatas.size()));
  Tap("BtnCrossPromo");
  // Comparing the whole list also fails if the tap opens a page twice.
  EXPECT_EQ(urls.Urls(), std::vector<std::string>{promo._ourGameDatas[static_cast<size_t>(promo.index)].URL_Android});
  EXPECT_EQ(DayText(), "Day1") << "the tap does not advance the stage";
}

TEST_F(CrossPromotionHooksTest, TheGameScreenPromotesAtLeastThreeGamesThatAllShareOneClipSize) {
  Start();
  const OurGamesVideoClip& promo = Promo();
  ASSERT_GE(promo._ourGameDatas.size(), 3u);
  const VideoClip& first = *promo._ourGameDatas.front().Clip;
  EXPECT_GT(first.width, 0);
  for (const OurGameVideoDataSet& game : promo._ourGameDatas) {
    SCOPED_TRACE(game.AppName);
    EXPECT_FALSE(game.AppName.empty());
    // With a start position of 0, rfind can match only at the front, so this is a prefix test.
    EXPECT_EQ(game.URL_Android.rfind("https://", 0), 0u);
    EXPECT_EQ(game.Clip->width, first.width);
    EXPECT_EQ(game.Clip->height, first.height);
  }
  ASSERT_TRUE(promo._videoPlayer->targetTexture);
  EXPECT_EQ(promo._videoPlayer->targetTexture->Width(), first.width);
  EXPECT_EQ(promo._videoPlayer->targetTexture->Height(), first.height);
}

TEST_F(CrossPromotionHooksTest, ItsCaptionIsTheJapaneseOneExactlyOnAJapaneseDevice) {
  for (const auto& [language, file] : std::vector<std::pair<std::string, std::string>>{
           {"ja", "caption_ja.svg"}, {"en", "caption_en.svg"}, {"de", "caption_en.svg"}}) {
    SCOPED_TRACE(language);
    SystemInfo::SetLanguageOverride(language);  // as --lang sets it
    Start();
    const Image* caption = session->GetEngine().FindObject("CrossPromoTelop", false)->GetComponent<Image>();
    ASSERT_TRUE(caption->GetSprite().image);
    const std::string& path = caption->GetSprite().image->Path();
    // Only the end of the path is compared, so the folder does not matter; the path must be at
    // least as long as the file name.
    EXPECT_EQ(path.substr(path.size() - file.size()), file);
    // Dropping the session lets the next round's Start build the scene again under its own
    // language.
    session.reset();
  }
}

}  // namespace
}  // namespace dm::test
