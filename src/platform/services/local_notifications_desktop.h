// The desktop's local notifications: the schedule kept in <data>/reminders.json, so that it outlives
// the process as a phone's would, and the channel of the reminder the game was started from.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/services/local_notifications.h"
#include "platform/services/local_notifications_file.h"

namespace dm {

NotificationTime NotificationNow();

class StoredLocalNotifications : public LocalNotificationService {
 public:
  using Clock = std::function<NotificationTime()>;

  // The file is read at the first call that needs it and written after every change.
  explicit StoredLocalNotifications(const std::filesystem::path& dataDir,
                                    std::optional<NotificationIntent> openedFrom = std::nullopt,
                                    Clock clock = NotificationNow);

  void RegisterChannel(const NotificationChannel& channel) override;
  // Refused with a warning: an unknown channel, a text longer than the file keeps, a badge out of
  // range, or a full schedule.
  int SendNotification(const LocalNotification& notification, const std::string& channelId) override;
  void CancelAllDisplayedNotifications() override;
  void CancelAllScheduledNotifications() override;
  std::optional<NotificationIntent> GetLastNotificationIntent() override;
  std::vector<ScheduledNotification> Notifications() override;
  std::vector<NotificationChannel> Channels() override;

 private:
  NotificationSchedule& Schedule();
  // Drops the notifications that `cancel` picks, and writes the file if any went.
  void CancelWhere(const std::function<bool(const ScheduledNotification&)>& cancel);
  void Save();

  std::filesystem::path _path;
  std::optional<NotificationIntent> _openedFrom;
  Clock _clock;
  std::optional<NotificationSchedule> _schedule;
};

}  // namespace dm
