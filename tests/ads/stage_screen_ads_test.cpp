// Ads over the real stage screen: the managers are part of "GameScene", the banner is a black strip
// along the bottom that leaves the rest of the screen to the game, and full-screen ads cover all of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "ads/mediation_ad_manager.h"
#include "ads/reward_integrator.h"
#include "platform/services/simulated_ad_banner.h"
#include "platform/services/simulated_ad_network.h"
#include "support/game_fixture.h"

namespace dm::test {
namespace {

class StageScreenAdsTest : public GameFixture {
 protected:
  void SetUp() override {
    Services::SetSettings(Settings(nlohmann::json::parse(R"({
      "promoted_games": ["https://play.example.com/store/apps/details?id=com.example.inkpond"],
      "mediation_sdk_key": ")" + std::string(86, 'K') + R"(",
      "ad_units": {"android": {"banner": "b", "interstitial": "i", "rewarded": "r"}}})")));
    AdSimulationSettings simulation;
    simulation.initSeconds = 0.2;
    simulation.latencySeconds = 0.3;
    simulation.interstitialCloseDelaySeconds = 1;
    simulation.rewardedSeconds = 5;
    network = std::make_shared<SimulatedAdNetwork>(simulation, 3, Services::GetSettings().PromotedGamePages());
    Services::SetAds(network);
    StartAt("GameScene");
    RunFor(1.0);
  }
  // DM_ADS_PNG_DIR=folder keeps pictures of what the test saw, for a look by eye.
  void Keep(const char* name) {
    if (const char* dir = std::getenv("DM_ADS_PNG_DIR")) {
      backend.ScreenImage().SavePng((std::filesystem::path(dir) / name).string());
    }
  }
  MediationAdManager& Manager() { return *MediationAdManager::Instance(); }

  std::shared_ptr<SimulatedAdNetwork> network;
};

TEST_F(StageScreenAdsTest, TheStageScreenCarriesTheManagersWithTheSettingsIds) {
  ASSERT_NE(MediationAdManager::Instance(), nullptr);
  EXPECT_EQ(Manager().InterstitialAdUnitId(), "i");
  EXPECT_EQ(Manager().RewardedAdUnitIds(), std::vector<std::string>{"r"});
  EXPECT_EQ(Manager().BannerAdUnitId(), "b");
  EXPECT_NE(RewardIntegrator::SingletonPtr(), nullptr);
  EXPECT_TRUE(network->IsInterstitialReady("i"));
  EXPECT_TRUE(network->IsRewardedAdReady("r"));
  EXPECT_FALSE(log.Contains(std::string(86, 'K')));
}

TEST_F(StageScreenAdsTest, TheBannerIsABlackStripAlongTheBottomAndTheGameKeepsTheRest) {
  Manager().ShowBanner();
  Frames(2);
  Keep("banner_stage.png");
  const Framebuffer& frame = backend.ScreenImage();
  const int w = frame.Width(), h = frame.Height();
  for (int x : {1, w / 2, w - 2}) {
    const Color c = frame.ReadPixel(x, h - 2);
    EXPECT_EQ(c.a, 1.0f) << x;
    EXPECT_LT(c.r + c.g + c.b, 0.01f) << x;
  }
  // Above the strip (its height in layout units of a 1920-unit-high screen) the stage screen shows.
  const int stripTop = h - static_cast<int>(SimulatedAdBanner::kHeight * static_cast<float>(h) / 1920.0f);
  const Color above = frame.ReadPixel(2, stripTop - 3);
  EXPECT_GT(above.r + above.g + above.b, 0.5f);
  // The stage screen's buttons stay clear of the banner.
  for (const char* name : {"BtnHint", "BtnNext"}) {
    SceneObject* object = session->GetEngine().FindObject(name, false);
    ASSERT_NE(object, nullptr) << name;
    const auto rect = ScreenRectOf(*object);
    ASSERT_TRUE(rect) << name;
    EXPECT_LE(rect->y + rect->h, static_cast<float>(stripTop)) << name;
  }
}

TEST_F(StageScreenAdsTest, AFullScreenAdCoversTheWholeStageScreenAndItsBanner) {
  Manager().ShowBanner();
  int noAd = 0;
  Manager().ShowInterstitial([&] { ++noAd; }, [] {});
  ASSERT_EQ(noAd, 0);
  Frames(2);
  Keep("interstitial_stage.png");
  const Framebuffer& frame = backend.ScreenImage();
  // The backdrop's colour in every corner: nothing of the game or the banner shows through.
  const Color corner = frame.ReadPixel(1, 1);
  for (auto [x, y] : {std::pair{frame.Width() - 2, 1}, {1, frame.Height() - 2}, {frame.Width() - 2, frame.Height() - 2}}) {
    const Color c = frame.ReadPixel(x, y);
    EXPECT_EQ(c.r, corner.r);
    EXPECT_EQ(c.g, corner.g);
    EXPECT_EQ(c.a, 1.0f);
  }
  EXPECT_FALSE(IsActive("BtnAdClose"));
  RunFor(1.1);
  EXPECT_TRUE(IsActive("BtnAdClose"));
  Keep("interstitial_close_stage.png");
  Tap("BtnAdClose");
  EXPECT_FALSE(IsActive("AdOverlay"));
}

TEST_F(StageScreenAdsTest, ARewardedAdOverTheStageScreenPaysOnceAfterItsCountdown) {
  int paid = 0;
  RewardIntegrator::SingletonPtr()->ShowReward([&] { ++paid; });
  RunFor(2.0);
  Keep("rewarded_stage.png");
  EXPECT_EQ(paid, 0);
  RunFor(3.2);
  EXPECT_EQ(paid, 1);
  Tap("BtnAdClose");
  RunFor(1.0);
  EXPECT_EQ(paid, 1);
  EXPECT_FALSE(IsActive("AdOverlay"));
}

}  // namespace
}  // namespace dm::test
