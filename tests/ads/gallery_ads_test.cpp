// The gallery's ad buttons: with no ad network running, a reward is paid at once and an
// interstitial request goes straight on; each payout is counted on screen once.
#include <gtest/gtest.h>

#include "ads/mediation_ad_manager.h"
#include "ads/reward_integrator.h"
#include "platform/services/services.h"
#include "platform/ui/text.h"
#include "scenes/gallery_scene.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

class GalleryAdsTest : public UiFixture {
 protected:
  void SetUp() override {
    Services::Reset();
    SingletonComponent<MediationAdManager>::ResetForTests();
    RewardIntegrator::Singleton = nullptr;
    RegisterGalleryScene(engine);
    engine.LoadScene(kGallerySceneName);
    StepFrames(5);
  }
  void TearDown() override { RewardIntegrator::Singleton = nullptr; }
  std::string Status() { return engine.FindObject("AdCount")->GetComponent<Text>()->GetText(); }
};

TEST_F(GalleryAdsTest, WithoutANetworkEachRewardTapPaysOnceAtOnce) {
  for (int taps = 1; taps <= 3; ++taps) {
    Tap(ScreenCenterOf(engine.FindObject("BtnGalleryReward")));
    EXPECT_EQ(log.Count("Gallery reward paid"), taps);
  }
  StepFrames(30);
  EXPECT_EQ(log.Count("Gallery reward paid"), 3);
  EXPECT_EQ(Status(), "Rewards paid: 3 · ads closed: 0");
  EXPECT_EQ(engine.FindObject("AdOverlay", false), nullptr);
}

TEST_F(GalleryAdsTest, WithoutANetworkTheInterstitialButtonGoesStraightOn) {
  Tap(ScreenCenterOf(engine.FindObject("BtnGalleryInterstitial")));
  EXPECT_EQ(log.Count("Gallery: no interstitial ready"), 1);
  EXPECT_EQ(Status(), "Rewards paid: 0 · ads closed: 0");
}

}  // namespace
}  // namespace dm::test
