// A headless engine with a fake ad network installed and a manager made from the given ad units.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/fake_ad_network.h"
#include "ads/interstitial_timer.h"
#include "ads/mediation_ad_manager.h"
#include "ads/reward_integrator.h"
#include "analytics/attribution_manager.h"
#include "platform/services/services.h"
#include "support/engine_fixture.h"

namespace dm::test {

inline const std::string kTestSdkKey(86, 'K');

class AdFixture : public EngineFixture {
 protected:
  AdFixture() {
    Services::Reset();
    SingletonComponent<MediationAdManager>::ResetForTests();
    SingletonComponent<InterstitialTimer>::ResetForTests();
    SingletonComponent<AttributionManager>::ResetForTests();
    network = std::make_shared<FakeAdNetwork>();
    Services::SetAds(network);
    Services::SetSettings(Settings(nlohmann::json{{"mediation_sdk_key", kTestSdkKey}}));
  }
  ~AdFixture() override { Services::Reset(); }

  // A manager that has not started yet (its first frame is still to come).
  MediationAdManager* MakeManager(const AdUnits& units) {
    auto* manager = Create("MediationAdManager")->AddComponent<MediationAdManager>();
    manager->androidAdUnits = units;
    return manager;
  }
  // A manager that has started, with the network ready and every unit asked for once.
  MediationAdManager* ReadyManager(const AdUnits& units) {
    MediationAdManager* manager = MakeManager(units);
    Step();
    network->FinishInitialization();
    return manager;
  }

  static AdUnits Units(std::vector<std::string> rewards = {"rw-0"}) {
    return AdUnits("int-0", std::move(rewards), "ban-0");
  }

  std::shared_ptr<FakeAdNetwork> network;
};

}  // namespace dm::test
