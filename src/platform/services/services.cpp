// The service slots of the process context and their stand-ins; main-thread only, like the game code that reads them.
#include "platform/services/services.h"

#include <utility>

#include "platform/process_context.h"
#include "platform/services/desktop_review_service.h"
#include "platform/services/local_notifications_desktop.h"
#include "platform/services/simulated_ad_network.h"

namespace dm {
namespace {

// Gives the rest of the program one reachable instance per outside service, whichever of them were
// installed. A getter looks at its slot in the process context; an empty slot is filled on that
// first read with a do-nothing or local substitute, which then stays there. Setters replace the
// slot's pointer, and InstallDesktop sets the desktop implementations in one go from the settings
// and the data directory. The opened-from-notification value has to be set before InstallDesktop,
// which passes it to the notification service.
class NullEventAnalytics : public EventAnalyticsService {
 public:
  void LogEvent(std::string_view, const std::vector<AnalyticsParameter>&) override {}
};

class NullProgressionAnalytics : public ProgressionAnalyticsService {
 public:
  void Initialize() override {}
  void AddProgressionEvent(ProgressionStatus, std::string_view, std::string_view) override {}
  void AddAdEvent(AdAction, AdType, std::string_view, std::string_view, int) override {}
};

// One object plays both roles: as provider it hands itself out as the service for any name asked,
// so callers can chain GetInstance and SendEvent without a null check.
class NullAttribution : public AttributionProvider, public AttributionService {
 public:
  AttributionService& GetInstance(const std::string&) override { return *this; }
  void Connect() override {}
  void SendEvent(std::string_view) override {}
};

class NullLocalNotifications : public LocalNotificationService {
 public:
  void RegisterChannel(const NotificationChannel&) override {}
  int SendNotification(const LocalNotification&, const std::string&) override { return 0; }
  void CancelAllDisplayedNotifications() override {}
  void CancelAllScheduledNotifications() override {}
  // Stays empty even after SetOpenedFromNotification, since that value goes to the stored service
  // that InstallDesktop creates.
  std::optional<NotificationIntent> GetLastNotificationIntent() override { return std::nullopt; }
  std::vector<ScheduledNotification> Notifications() override { return {}; }
  std::vector<NotificationChannel> Channels() override { return {}; }
};

// Returns a reference to the context's own slots, so assignments made through it change what later
// getters see.
ServiceSlots& Get() { return ProcessContext::Get().services; }

// T is the interface the slot holds and Fallback the concrete class built when it is empty. The
// returned reference does not own the service: once a setter or Reset replaces the slot, a
// reference kept from before may dangle, so fetch it anew rather than store it.
template <typename T, typename Fallback, typename... Args>
T& OrFallback(std::shared_ptr<T>& slot, Args&&... args) {
  // The arguments are used when the slot is empty and ignored otherwise. Two Ads() calls with
  // nothing set give the same NullAdNetwork, so its state carries over between calls.
  if (!slot) slot = std::make_shared<Fallback>(std::forward<Args>(args)...);
  return *slot;
}

}  // namespace

RemoteConfigService& Services::RemoteConfig() {
  // Without an installed service: no URL and no persistence, so fetches fail and reads give defaults.
  return OrFallback<RemoteConfigService, HttpRemoteConfigService>(Get().remoteConfig,
                                                                  HttpRemoteConfigService::Options{});
}

EventAnalyticsService& Services::EventAnalytics() {
  return OrFallback<EventAnalyticsService, NullEventAnalytics>(Get().eventAnalytics);
}

ProgressionAnalyticsService& Services::ProgressionAnalytics() {
  return OrFallback<ProgressionAnalyticsService, NullProgressionAnalytics>(Get().progressionAnalytics);
}

AttributionProvider& Services::Attribution() {
  return OrFallback<AttributionProvider, NullAttribution>(Get().attribution);
}

AdNetwork& Services::Ads() { return OrFallback<AdNetwork, NullAdNetwork>(Get().ads); }
// As with the other service setters, passing null empties the slot, and the next read builds the
// fallback again.
void Services::SetAds(std::shared_ptr<AdNetwork> network) { Get().ads = std::move(network); }

LocalNotificationService& Services::LocalNotifications() {
  return OrFallback<LocalNotificationService, NullLocalNotifications>(Get().localNotifications);
}
void Services::SetLocalNotifications(std::shared_ptr<LocalNotificationService> service) {
  Get().localNotifications = std::move(service);
}
ReviewService& Services::Review() { return OrFallback<ReviewService, DesktopReviewService>(Get().review); }
void Services::SetReview(std::shared_ptr<ReviewService> service) { Get().review = std::move(service); }

void Services::SetOpenedFromNotification(std::optional<NotificationIntent> intent) {
  Get().openedFromNotification = std::move(intent);
}

const Settings& Services::GetSettings() { return Get().settings; }

void Services::SetRemoteConfig(std::shared_ptr<RemoteConfigService> service) { Get().remoteConfig = std::move(service); }
void Services::SetEventAnalytics(std::shared_ptr<EventAnalyticsService> service) {
  Get().eventAnalytics = std::move(service);
}
void Services::SetProgressionAnalytics(std::shared_ptr<ProgressionAnalyticsService> service) {
  Get().progressionAnalytics = std::move(service);
}
void Services::SetAttribution(std::shared_ptr<AttributionProvider> provider) { Get().attribution = std::move(provider); }
void Services::SetSettings(Settings settings) { Get().settings = std::move(settings); }

// Replaces six service slots and the settings. The review slot is left as it is, because its
// fallback is already the desktop service.
void Services::InstallDesktop(const Settings& settings, const std::filesystem::path& dataDir, bool offline,
                              unsigned adSeed) {
  SetSettings(settings);
  HttpRemoteConfigService::Options options;
  options.url = settings.RemoteConfigUrl();
  options.dataDir = dataDir;
  options.offline = offline;
  SetRemoteConfig(std::make_shared<HttpRemoteConfigService>(std::move(options)));
  SetEventAnalytics(std::make_shared<JsonlEventAnalytics>(dataDir));
  SetProgressionAnalytics(std::make_shared<JsonlProgressionAnalytics>(dataDir));
  SetAttribution(std::make_shared<JsonlAttributionProvider>(dataDir));
  SetAds(std::make_shared<SimulatedAdNetwork>(settings.AdSimulation(), adSeed, settings.PromotedGamePages()));
  // Takes the intent as it stands at this moment; setting it afterwards does not reach a service
  // already built.
  SetLocalNotifications(std::make_shared<StoredLocalNotifications>(dataDir, Get().openedFromNotification));
}

// A whole new set of slots, so a slot added later is reset without being named here.
void Services::Reset() { Get() = ServiceSlots{}; }

}  // namespace dm
