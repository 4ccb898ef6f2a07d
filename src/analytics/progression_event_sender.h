// Sends level and stage progression and interstitial views to the progression-analytics service.
#pragma once

#include <string>
#include <string_view>

#include "state/singleton_component.h"

namespace dm {

class ProgressionEventSender : public SingletonComponent<ProgressionEventSender> {
 public:
  // The short name of the ad-mediation network carried by ad events.
  static constexpr std::string_view kAdNetworkName = "dmsim";
  static constexpr int kInterstitialDurationSeconds = 30;

  void Start() override;

  void PostLevelEnd(int level, const std::string& stageName, int stageId);
  void PostEventOnINSTShownIfNeed(int times);

  // Decimal with leading zeros up to `width` digits, never cut: (7, 4) -> "0007", (12345, 4) -> "12345".
  static std::string PadNumber(int value, int width);
};

}  // namespace dm
