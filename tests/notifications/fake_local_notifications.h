// An in-memory local-notification service with a hand-set clock, recording the order of its calls.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/local_notifications.h"

namespace dm::test {

// Keeps pending and already shown reminders in one list; whether an entry counts as shown depends
// only on its fire time and now. Moving now forward is therefore enough to make reminders fire.
class FakeLocalNotifications : public LocalNotificationService {
 public:
  void RegisterChannel(const NotificationChannel& channel) override {
    calls.push_back("register " + channel.id);
    // Registering an id again replaces the earlier channel, so ids stay unique.
    std::erase_if(channels, [&](const auto& c) { return c.id == channel.id; });
    channels.push_back(channel);
  }
  int SendNotification(const LocalNotification& notification, const std::string& channelId) override {
    calls.push_back("send");
    // The entry takes the current id before it is raised, so ids start at 1 and cancelling never
    // frees one for reuse.
    held.push_back({nextId, channelId, notification});
    return nextId++;
  }
  void CancelAllDisplayedNotifications() override {
    calls.push_back("cancel displayed");
    // A reminder due exactly now counts as shown. The scheduled case uses the strict opposite, so
    // the two cancels together empty the list.
    std::erase_if(held, [&](const auto& s) { return s.notification.fireTime <= now; });
  }
  void CancelAllScheduledNotifications() override {
    calls.push_back("cancel scheduled");
    std::erase_if(held, [&](const auto& s) { return s.notification.fireTime > now; });
  }
  std::optional<NotificationIntent> GetLastNotificationIntent() override { return intent; }
  std::vector<ScheduledNotification> Notifications() override { return held; }
  std::vector<NotificationChannel> Channels() override { return channels; }

  NotificationTime now{std::chrono::seconds{1'800'000'000}};
  std::optional<NotificationIntent> intent;
  std::vector<ScheduledNotification> held;
  std::vector<NotificationChannel> channels;
  std::vector<std::string> calls;
  int nextId = 1;
};

}  // namespace dm::test
