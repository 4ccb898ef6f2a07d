// Progression texts ("Level_0007", "Id_042") and the interstitial ad event.
#include "analytics/progression_event_sender.h"

#include "analytics/analytics_event_sender.h"
#include "platform/log.h"
#include "platform/services/services.h"

namespace dm {

std::string ProgressionEventSender::PadNumber(int value, int width) {
  // Widened before the sign is dropped, since negating the smallest int would overflow in int.
  const long long wide = value;
  std::string digits = std::to_string(wide < 0 ? -wide : wide);
  // The comparison is made in int, so a zero or negative width adds nothing, and it keeps the
  // unsigned subtraction from wrapping when the digits are already longer than the width.
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  // The sign is not counted in the width: (-7, 4) gives "-0007".
  return wide < 0 ? "-" + digits : digits;
}

void ProgressionEventSender::Start() { Services::ProgressionAnalytics().Initialize(); }

// One level end becomes two separate Complete events: level 7 with stage 42 gives "Level_0007" and
// "Id_042".
void ProgressionEventSender::PostLevelEnd(int level, const std::string& stageName, int stageId) {
  Log::Info(AnalyticsEventSender::LevelEndLogLine(level, stageName, stageId));
  ProgressionAnalyticsService& service = Services::ProgressionAnalytics();
  service.AddProgressionEvent(ProgressionStatus::Complete, "Level_" + PadNumber(level, 4), "Level_Progress");
  service.AddProgressionEvent(ProgressionStatus::Complete, "Id_" + PadNumber(stageId, 3), "Stage_Id_Progress");
}

void ProgressionEventSender::PostEventOnINSTShownIfNeed(int times) {
  (void)times;  // every interstitial view is reported alike
  // The duration sent is the header's constant, not a measured viewing time.
  Services::ProgressionAnalytics().AddAdEvent(AdAction::Show, AdType::Interstitial, kAdNetworkName, "",
                                              kInterstitialDurationSeconds);
}

}  // namespace dm
