// The advertising managers' scene objects.
#include "ads/ad_objects.h"

#include "ads/interstitial_timer.h"
#include "ads/mediation_ad_manager.h"
#include "ads/reward_integrator.h"
#include "platform/settings.h"

namespace dm {

// Builds the scene objects that carry the ad components, one object per component. Both platforms'
// unit ids are assigned right after the manager is attached, because its Start begins network
// start-up and the later loads read those ids.
void AddAdvertisingObjects(Engine& engine, const Settings& settings) {
  auto* manager = engine.CreateObject("MediationAdManager")->AddComponent<MediationAdManager>();
  manager->androidAdUnits = AdUnits::FromSettings(settings, StorePlatform::Android);
  manager->iOSAdUnits = AdUnits::FromSettings(settings, StorePlatform::Ios);
  engine.CreateObject("RewardIntegrator")->AddComponent<RewardIntegrator>();
}

InterstitialTimer* AddInterstitialTimer(Engine& engine) {
  return engine.CreateObject("InterstitialTimer")->AddComponent<InterstitialTimer>();
}

}  // namespace dm
