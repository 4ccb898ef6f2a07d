// Local notifications over the schedule file.
#include "platform/services/local_notifications_desktop.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/log.h"

namespace dm {
namespace {

// Keeps channels and notifications in a schedule that is read from its file on first use and held
// in memory afterwards. Registering, sending and cancelling change that copy and then save it,
// while refused calls and calls that change nothing skip the write. Whether a notification counts
// as displayed is not stored: it follows from comparing its fire time with the clock.
bool TextFits(const LocalNotification& n) {
  for (const std::string* text : {&n.title, &n.body, &n.smallIcon, &n.largeIcon}) {
    if (text->size() > kMaxNotificationTextBytes) return false;
  }
  return true;
}

}  // namespace

// Rounds down to the whole seconds NotificationTime holds: 12:00:05.9 becomes 12:00:05.
NotificationTime NotificationNow() { return std::chrono::floor<std::chrono::seconds>(NotificationClock::now()); }

StoredLocalNotifications::StoredLocalNotifications(const std::filesystem::path& dataDir,
                                                   std::optional<NotificationIntent> openedFrom, Clock clock)
    : _path(RemindersPath(dataDir)), _openedFrom(std::move(openedFrom)), _clock(std::move(clock)) {}

// The file is read once. Callers get a reference to the cached copy, so a change made through it
// reaches the disk only with Save().
NotificationSchedule& StoredLocalNotifications::Schedule() {
  if (!_schedule) _schedule = ReadScheduleFile(_path);
  return *_schedule;
}

void StoredLocalNotifications::Save() { WriteScheduleFile(_path, Schedule()); }

void StoredLocalNotifications::RegisterChannel(const NotificationChannel& channel) {
  // Sizes count bytes, not characters, so UTF-8 text outside ASCII reaches the limit sooner.
  const auto tooLong = [](const std::string& text) { return text.size() > kMaxNotificationTextBytes; };
  if (channel.id.empty() || tooLong(channel.id) || tooLong(channel.name) || tooLong(channel.description)) {
    Log::Warning("notifications: a channel needs an id and texts of at most " +
                 std::to_string(kMaxNotificationTextBytes) + " bytes; not registered");
    return;
  }
  auto& channels = Schedule().channels;
  const auto it = std::find_if(channels.begin(), channels.end(), [&](const auto& c) { return c.id == channel.id; });
  // A known id is replaced even when the list is full; only a new id meets the channel limit. An
  // identical channel returns early, so registering the same ones at each start costs no write.
  if (it != channels.end()) {
    if (*it == channel) return;
    *it = channel;
  } else if (channels.size() >= kMaxNotificationChannels) {
    Log::Warning("notifications: already " + std::to_string(kMaxNotificationChannels) +
                 " channels; channel " + channel.id + " not registered");
    return;
  } else {
    channels.push_back(channel);
  }
  Save();
}

int StoredLocalNotifications::SendNotification(const LocalNotification& notification, const std::string& channelId) {
  NotificationSchedule& schedule = Schedule();
  const bool known = std::any_of(schedule.channels.begin(), schedule.channels.end(),
                                 [&](const auto& c) { return c.id == channelId; });
  // The first check that fails sets the reason; a text still empty after the chain means the
  // notification is accepted.
  std::string refusal;
  if (!known) {
    refusal = "no channel " + channelId + " is registered";
  } else if (!TextFits(notification)) {
    refusal = "a text is longer than " + std::to_string(kMaxNotificationTextBytes) + " bytes";
  } else if (notification.badgeNumber < 0 || notification.badgeNumber > kMaxBadgeNumber) {
    refusal = "badge " + std::to_string(notification.badgeNumber) + " is outside 0.." + std::to_string(kMaxBadgeNumber);
  } else if (schedule.notifications.size() >= kMaxScheduledNotifications || schedule.nextId == INT_MAX) {
    refusal = "the schedule is full";
  }
  if (!refusal.empty()) {
    Log::Warning("notifications: " + refusal + "; the notification is not scheduled");
    return 0;
  }
  // Cancelling does not lower nextId, so a cancelled id is not handed out again. The INT_MAX check
  // above keeps this increment from overflowing.
  const int id = schedule.nextId++;
  schedule.notifications.push_back({id, channelId, notification});
  Save();
  return id;
}

void StoredLocalNotifications::CancelWhere(const std::function<bool(const ScheduledNotification&)>& cancel) {
  if (std::erase_if(Schedule().notifications, cancel) > 0) Save();
}

void StoredLocalNotifications::CancelAllDisplayedNotifications() {
  const NotificationTime now = _clock();
  // A notification due exactly now counts as displayed, and the other cancel uses the strict
  // opposite, so the two groups never overlap: at now = 100, 100 is displayed and 101 is still
  // scheduled.
  CancelWhere([now](const ScheduledNotification& s) { return s.notification.fireTime <= now; });
}

void StoredLocalNotifications::CancelAllScheduledNotifications() {
  const NotificationTime now = _clock();
  CancelWhere([now](const ScheduledNotification& s) { return s.notification.fireTime > now; });
}

// Fixed at construction and not cleared by reading, so repeated calls give the same answer.
std::optional<NotificationIntent> StoredLocalNotifications::GetLastNotificationIntent() { return _openedFrom; }

std::vector<ScheduledNotification> StoredLocalNotifications::Notifications() { return Schedule().notifications; }

std::vector<NotificationChannel> StoredLocalNotifications::Channels() { return Schedule().channels; }

}  // namespace dm
