// The notification schedule as the file <data>/reminders.json: its JSON form, and reading and writing
// it safely (regular files only, never through a link, replaced atomically).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/local_notifications.h"

namespace dm {

struct NotificationSchedule {
  std::vector<NotificationChannel> channels;
  std::vector<ScheduledNotification> notifications;
  int nextId = 1;  // above every id in notifications

  bool operator==(const NotificationSchedule&) const = default;
};

// Bounds of what a schedule file may hold; anything beyond them makes the file damaged.
inline constexpr std::size_t kMaxScheduleFileBytes = 1 << 20;
inline constexpr std::size_t kMaxScheduledNotifications = 500;
inline constexpr std::size_t kMaxNotificationChannels = 32;
inline constexpr std::size_t kMaxNotificationTextBytes = 4096;
inline constexpr int kMaxBadgeNumber = 9999;

std::filesystem::path RemindersPath(const std::filesystem::path& dataDir);

std::string ScheduleToJson(const NotificationSchedule& schedule);
// The schedule, or nothing with what is wrong in *why (a key missing, a value of the wrong kind or out
// of its range, a repeated id, more entries than allowed).
std::optional<NotificationSchedule> ScheduleFromJson(std::string_view text, std::string* why);

// An absent file is an empty schedule. A file that cannot be read (a link, a FIFO, too large) or is
// damaged gets one error line naming it and the reason, and reads as an empty schedule; *unusable
// then says so.
NotificationSchedule ReadScheduleFile(const std::filesystem::path& path, bool* unusable = nullptr);
// Replaces the file atomically; false after an error line when it could not.
bool WriteScheduleFile(const std::filesystem::path& path, const NotificationSchedule& schedule);

}  // namespace dm
