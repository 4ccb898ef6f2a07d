// The process's outside-service instances (kept in the ProcessContext), set once at start-up and
// replaced with fakes by tests.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/services/analytics_services.h"
#include "platform/services/remote_config_service.h"
#include "platform/settings.h"

namespace dm {

class Services {
 public:
  // Never fails: a service that was not set reads as a quiet stand-in (no remote values, dropped events).
  static RemoteConfigService& RemoteConfig();
  static EventAnalyticsService& EventAnalytics();
  static ProgressionAnalyticsService& ProgressionAnalytics();
  static AttributionProvider& Attribution();
  static const Settings& GetSettings();

  static void SetRemoteConfig(std::shared_ptr<RemoteConfigService> service);
  static void SetEventAnalytics(std::shared_ptr<EventAnalyticsService> service);
  static void SetProgressionAnalytics(std::shared_ptr<ProgressionAnalyticsService> service);
  static void SetAttribution(std::shared_ptr<AttributionProvider> provider);
  static void SetSettings(Settings settings);

  // The desktop implementations over the data directory; offline makes every remote fetch fail at once.
  static void InstallDesktop(const Settings& settings, const std::filesystem::path& dataDir, bool offline);

  // Back to the stand-ins and default settings (part of ProcessContext::Reset).
  static void Reset();
};

}  // namespace dm
