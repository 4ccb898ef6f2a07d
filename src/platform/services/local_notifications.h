// The platform's local-notification service: channels, reminders sent for a later time, cancelling,
// and the reminder the app was opened from.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dm {

using NotificationClock = std::chrono::system_clock;
using NotificationTime = std::chrono::time_point<NotificationClock, std::chrono::seconds>;

enum class NotificationImportance { None, Min, Low, Default, High };
enum class LockScreenVisibility { Public, Private, Secret };

// A channel groups notifications that the player can switch on and off together.
struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  NotificationImportance importance = NotificationImportance::Default;
  bool canShowBadge = true;
  bool enableLights = false;
  bool enableVibration = false;
  bool canBypassDnd = false;
  LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Public;

  bool operator==(const NotificationChannel&) const = default;
};

// One notification as the app hands it over.
struct LocalNotification {
  std::string title;
  std::string body;
  std::string smallIcon;
  std::string largeIcon;
  int badgeNumber = 0;
  NotificationTime fireTime{};

  bool operator==(const LocalNotification&) const = default;
};

// A notification the service holds: sent, not cancelled, shown once its fire time has passed.
struct ScheduledNotification {
  int id = 0;
  std::string channelId;
  LocalNotification notification;

  bool operator==(const ScheduledNotification&) const = default;
};

// What the app was opened from.
struct NotificationIntent {
  std::string channelId;
};

class LocalNotificationService {
 public:
  virtual ~LocalNotificationService() = default;
  // Registering a channel again with the same id replaces its settings.
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  // The notification's id, or 0 when the service refused it (an unknown channel).
  virtual int SendNotification(const LocalNotification& notification, const std::string& channelId) = 0;
  // Notifications whose fire time has passed (the ones in the tray).
  virtual void CancelAllDisplayedNotifications() = 0;
  // Notifications whose fire time is still to come.
  virtual void CancelAllScheduledNotifications() = 0;
  virtual std::optional<NotificationIntent> GetLastNotificationIntent() = 0;
  // Every notification held, displayed or still to come, in the order sent.
  virtual std::vector<ScheduledNotification> Notifications() = 0;
  virtual std::vector<NotificationChannel> Channels() = 0;
};

std::string ImportanceName(NotificationImportance importance);
std::optional<NotificationImportance> ImportanceFromName(const std::string& name);
std::string VisibilityName(LockScreenVisibility visibility);
std::optional<LockScreenVisibility> VisibilityFromName(const std::string& name);

}  // namespace dm
