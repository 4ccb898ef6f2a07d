// Settings files as a player or packager may leave them: the override merged over the base and
// every setting read from the result, whatever the two texts hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/settings.h"

namespace {

// The input holds the base text, a zero byte, then the override text.
void SplitAtZero(const std::string& input, std::string& base, std::string& overlay) {
  const std::size_t zero = input.find('\0');
  base = input.substr(0, zero);
  overlay = zero == std::string::npos ? std::string() : input.substr(zero + 1);
}

void ReadEverySetting(const dm::Settings& settings) {
  for (auto platform : {dm::StorePlatform::Android, dm::StorePlatform::Ios}) {
    (void)settings.StorePage(platform);
    (void)settings.RewardedAdUnitIds(platform);
    for (auto kind : {dm::AdUnitKind::Banner, dm::AdUnitKind::Interstitial, dm::AdUnitKind::Rewarded}) {
      (void)settings.AdUnitId(platform, kind);
    }
  }
  (void)settings.SupportEmail();
  (void)settings.TermsOfUseUrl();
  (void)settings.PrivacyPolicyUrl();
  (void)settings.SocialPageUrl();
  (void)settings.PromotedGamePages();
  (void)settings.MediationSdkKey();
  (void)settings.AttributionApiKey();
  (void)settings.RemoteConfigUrl();
  (void)settings.AdSimulation();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string baseText, overlayText;
  SplitAtZero(std::string(reinterpret_cast<const char*>(data), size), baseText, overlayText);
  nlohmann::json base = nlohmann::json::parse(baseText, nullptr, false);
  const nlohmann::json overlay = nlohmann::json::parse(overlayText, nullptr, false);
  if (base.is_discarded()) base = nlohmann::json::object();
  if (!overlay.is_discarded()) dm::Settings::MergeInto(base, overlay);
  ReadEverySetting(dm::Settings(base));
  return 0;
}
