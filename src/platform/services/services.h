// The process's outside-service instances (kept in the ProcessContext), set once at start-up and
// replaced with fakes by tests.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/services/ad_network.h"
#include "platform/services/analytics_services.h"
#include "platform/services/local_notifications.h"
#include "platform/services/remote_config_service.h"
#include "platform/services/review_service.h"
#include "platform/settings.h"

namespace dm {

class Services {
 public:
  // Never fails: a service that was not set reads as a quiet stand-in (no remote values, dropped events).
  static RemoteConfigService& RemoteConfig();
  static EventAnalyticsService& EventAnalytics();
  static ProgressionAnalyticsService& ProgressionAnalytics();
  static AttributionProvider& Attribution();
  // The ad-mediation network; the stand-in never starts, so no ad ever loads.
  static AdNetwork& Ads();
  // The stand-in drops every notification and holds none.
  static LocalNotificationService& LocalNotifications();
  // The in-app review; unless replaced, the desktop one (it shows the dialog the game lends it).
  static ReviewService& Review();
  static const Settings& GetSettings();

  static void SetRemoteConfig(std::shared_ptr<RemoteConfigService> service);
  static void SetEventAnalytics(std::shared_ptr<EventAnalyticsService> service);
  static void SetProgressionAnalytics(std::shared_ptr<ProgressionAnalyticsService> service);
  static void SetAttribution(std::shared_ptr<AttributionProvider> provider);
  static void SetAds(std::shared_ptr<AdNetwork> network);
  static void SetLocalNotifications(std::shared_ptr<LocalNotificationService> service);
  static void SetReview(std::shared_ptr<ReviewService> service);
  // The channel of the reminder this run was opened from (--from-notification); read by InstallDesktop.
  static void SetOpenedFromNotification(std::optional<NotificationIntent> intent);
  static void SetSettings(Settings settings);

  // The desktop implementations over the data directory; offline makes every remote fetch fail at once.
  // adSeed seeds the simulated ad network's random draws.
  static void InstallDesktop(const Settings& settings, const std::filesystem::path& dataDir, bool offline,
                             unsigned adSeed = 1);

  // Back to the stand-ins and default settings (part of ProcessContext::Reset).
  static void Reset();
};

}  // namespace dm
