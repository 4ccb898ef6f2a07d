// The cross-promotion button on its own: the pick among the promoted games, the picture it plays
// into, what a tap opens, and the promotional clips it plays.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/video_player.h"
#include "platform/render/render_context.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "shell/our_games_video_clip.h"
#include "shell/promo_clips.h"
#include "support/ui_fixture.h"
#include "support/opened_urls.h"

namespace dm::test {
namespace {

// Builds the button around plainly coloured clips and follows one choice through it: pick returns
// a number, the button turns it into index, and that entry's clip, name and address are what it
// plays, writes and opens. MakeButton fills the fields inside a batch and steps once, so the
// choice has been made when it returns; player, raw and name then point at the newest button's
// parts. Addresses go to a recorder. The last test needs no button and compares frames of the
// generated promotional clips.
std::shared_ptr<VideoClip> FlatClip(int width, int height, Color colour) {
  return VideoClip::Generate(width, height, 2, 10, [colour](RenderContext& rc, int, int) {
    // Much larger than the 40 by 30 clips used here, so the fill covers the whole frame without
    // passing the size into the lambda.
    rc.FillRect({0, 0, 4096, 4096}, colour);
  });
}

// The colours let a test recognise an entry by a single pixel. All three clips share one size, so
// the texture's size does not depend on the pick.
std::vector<OurGameVideoDataSet> ThreeGames() {
  return {
      {FlatClip(40, 30, Color::FromHex(0xFF0000)), "Red Game", "https://play.example.com/red", "https://apps.example.com/red"},
      {FlatClip(40, 30, Color::FromHex(0x00FF00)), "Green Game", "https://play.example.com/green", "https://apps.example.com/green"},
      {FlatClip(40, 30, Color::FromHex(0x0000FF)), "Blue Game", "https://play.example.com/blue", "https://apps.example.com/blue"},
  };
}

class CrossPromotionButtonTest : public UiFixture {
 protected:
  // A button as the scene sets it up: the player already holds a clip of the shared size.
  OurGamesVideoClip* MakeButton(std::vector<OurGameVideoDataSet> games, std::function<int(int)> pick = {},
                            bool playerHasClip = true) {
    // Set up as one scene creation: the fields are in place when the button wakes.
    auto batch = std::make_unique<CreationBatch>(engine);
    SceneObject* object = Create("BtnCrossPromo");
    player = object->AddComponent<VideoPlayer>();
    raw = object->AddComponent<RawImage>();
    name = object->AddComponent<Text>();
    auto* button = object->AddComponent<OurGamesVideoClip>();
    // Has to come before the list is moved into the button below, since front() needs the entries
    // to be still here.
    if (playerHasClip && !games.empty()) player->clip = games.front().Clip;
    button->_videoPlayer = player;
    button->_ourGameDatas = std::move(games);
    button->_rawImageForVideo = raw;
    button->_appName = name;
    button->pick = std::move(pick);
    // Ends the batch by hand, now that every field is set, so the button wakes before Step runs
    // its first frame. A batch as a plain local would stay open until the return.
    batch.reset();
    Step();
    return button;
  }

  VideoPlayer* player = nullptr;
  RawImage* raw = nullptr;
  Text* name = nullptr;
};

TEST_F(CrossPromotionButtonTest, TheEntryPickedIsShownPlayedAndOpenedByItsAndroidPage) {
  for (int picked = 0; picked < 3; ++picked) {
    SCOPED_TRACE(picked);
    const std::vector<OurGameVideoDataSet> games = ThreeGames();
    OpenedUrls urls;
    OurGamesVideoClip* button = MakeButton(games, [picked](int count) {
      // The pick receives the number of games and is expected to answer with a position from 0 to
      // 2.
      EXPECT_EQ(count, 3);
      return picked;
    });
    EXPECT_EQ(button->index, picked);
    // The button got a copy of the list, but both copies share the clips, so equal pointers prove
    // that this very entry is playing.
    EXPECT_EQ(player->clip, games[static_cast<size_t>(picked)].Clip);
    EXPECT_EQ(name->GetText(), games[static_cast<size_t>(picked)].AppName);
    EXPECT_TRUE(urls.Urls().empty()) << "nothing opens before a tap";
    button->OpenURL();
    EXPECT_EQ(urls.Urls(), std::vector<std::string>{games[static_cast<size_t>(picked)].URL_Android});
  }
}

TEST_F(CrossPromotionButtonTest, ThePlayedClipReachesThePictureTheRawImageShows) {
  OurGamesVideoClip* button = MakeButton(ThreeGames(), [](int) { return 2; });
  // Gives the player frames in which to draw into its target before a pixel is read.
  StepFrames(2);
  ASSERT_EQ(raw->GetRenderTexture(), player->targetTexture);
  ASSERT_TRUE(raw->GetRenderTexture());
  // The middle of a 40 by 30 picture, away from edges where scaling could mix in another colour.
  const Color middle = raw->GetRenderTexture()->ReadPixel(20, 15);
  EXPECT_NEAR(middle.b, 1.0f, 0.02f) << "entry " << button->index << " is the blue one";
  EXPECT_NEAR(middle.r, 0.0f, 0.02f);
}

TEST_F(CrossPromotionButtonTest, ADefaultPickShowsEachOfThreeGamesAboutAThirdOfTheTime) {
  // With 1500 creations each game is expected 500 times, with a standard deviation of sqrt(1500 *
  // 1/3 * 2/3), about 18.3. Five of those are about 91, hence the bounds of 410 and 590; fewer
  // creations would need relatively wider ones.
  constexpr int kCreations = 1500;
  std::array<int, 3> shown{};
  const std::vector<OurGameVideoDataSet> games = ThreeGames();
  for (int i = 0; i < kCreations; ++i) {
    OurGamesVideoClip* button = MakeButton(games);
    // Asserted, not just expected, because the index is used on the array below and a wrong one
    // would write outside it.
    ASSERT_GE(button->index, 0);
    ASSERT_LT(button->index, 3);
    ++shown[static_cast<size_t>(button->index)];
    // Removed at once, so 1500 buttons with their players do not pile up in the engine.
    engine.DestroyObject(&button->Owner());
  }
  // A third is 500; five standard deviations (about 18 each) either side.
  for (int count : shown) {
    EXPECT_GT(count, 410);
    EXPECT_LT(count, 590);
  }
}

TEST_F(CrossPromotionButtonTest, APickOutsideTheListIsBroughtIntoIt) {
  struct Case {
    int drawn;
    int index;
  };
  // The number wraps around the three games: 3 becomes 0 and 7 becomes 1. Negative ones wrap too,
  // so -1 means the last entry, 2; a bare % in C++ would leave it at -1.
  for (const Case c : {Case{3, 0}, Case{7, 1}, Case{-1, 2}, Case{-3, 0}}) {
    SCOPED_TRACE(c.drawn);
    OurGamesVideoClip* button = MakeButton(ThreeGames(), [c](int) { return c.drawn; });
    EXPECT_EQ(button->index, c.index);
  }
}

TEST_F(CrossPromotionButtonTest, ThePictureIsNeverZeroByZero) {
  struct Case {
    const char* what;
    std::vector<OurGameVideoDataSet> games;
    bool playerHasClip;
    int width, height;
  };
  std::vector<Case> cases;
  cases.push_back({"the player's clip", ThreeGames(), true, 40, 30});
  cases.push_back({"no clip on the player: the first game's", ThreeGames(), false, 40, 30});
  // With nothing to take a size from, the picture must still exist, as a single pixel.
  cases.push_back({"no games and no clip", {}, false, 1, 1});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list is moved out of the case, which is why the loop takes it by a non-const reference
    // and can use it only once.
    MakeButton(std::move(c.games), [](int) { return 1; }, c.playerHasClip);
    ASSERT_TRUE(player->targetTexture);
    EXPECT_EQ(player->targetTexture->Width(), c.width);
    EXPECT_EQ(player->targetTexture->Height(), c.height);
    EXPECT_EQ(raw->GetRenderTexture(), player->targetTexture);
  }
}

TEST_F(CrossPromotionButtonTest, WithNoGamesATapOpensNothing) {
  OpenedUrls urls;
  OurGamesVideoClip* button = MakeButton({});
  // -1 marks that there is no entry, so OpenURL must notice it before reaching into the list.
  EXPECT_EQ(button->index, -1);
  button->OpenURL();
  EXPECT_TRUE(urls.Urls().empty());
  EXPECT_TRUE(log.Contains("no promoted games"));
}

TEST(PromoClipTest, EveryStyleSharesOneSizeLoopsAndMoves) {
  // The last name is not a known style; it must still yield a complete clip of the shared size.
  for (const char* style : {"ripples", "maze", "kites", "something else"}) {
    SCOPED_TRACE(style);
    const std::shared_ptr<VideoClip> clip = MakePromoClip(style);
    EXPECT_EQ(clip->width, kPromoClipSize);
    EXPECT_EQ(clip->height, kPromoClipSize);
    // Asserted because the frames are indexed below, and a shorter list would be read past its
    // end.
    ASSERT_EQ(clip->frames.size(), static_cast<size_t>(kPromoClipFrames));
    // Two frames a quarter of the loop apart differ: the clip is an animation, not a still.
    const auto& a = *clip->frames[0].texture;
    const auto& b = *clip->frames[kPromoClipFrames / 4].texture;
    int differing = 0;
    // Every fourth pixel in both directions is enough to find movement and costs a sixteenth of a
    // full comparison.
    for (int y = 0; y < kPromoClipSize; y += 4) {
      for (int x = 0; x < kPromoClipSize; x += 4) {
        const Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
        // The three channel differences are added up, so 0.04 in each counts as changed (0.12) and
        // 0.03 in each does not (0.09). Faint noise is thus not taken for movement.
        if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.1f) ++differing;
      }
    }
    EXPECT_GT(differing, 0);
  }
}

}  // namespace
}  // namespace dm::test
