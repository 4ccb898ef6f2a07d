// Listing of the stored reminder schedule.
#include "reminders_command.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "launch_options.h"
#include "platform/log.h"
#include "tool_log.h"
#include "platform/services/local_notifications_desktop.h"
#include "platform/services/local_notifications_file.h"
#include "platform/services/local_notifications_time.h"

namespace dm {
namespace {

// The state is not stored but worked out from the fire time: later than now is "scheduled", and a
// time equal to now already counts as "shown". Texts are escaped because tabs separate the fields
// and a newline ends the record.
void PrintReminder(const ScheduledNotification& s, NotificationTime now, std::ostream& out) {
  const LocalNotification& n = s.notification;
  out << "fire_time=" << FormatIso8601Local(n.fireTime) << "\tstate=" << (n.fireTime > now ? "scheduled" : "shown")
      << "\tchannel=" << EscapeForLog(s.channelId) << "\ttitle=" << EscapeForLog(n.title)
      << "\tbody=" << EscapeForLog(n.body) << "\tbadge=" << n.badgeNumber << "\tsmall_icon=" << EscapeForLog(n.smallIcon)
      << "\tlarge_icon=" << EscapeForLog(n.largeIcon) << '\n';
}

}  // namespace

int RunReminders(const std::filesystem::path& dataDir) {
  // The clock is read once, so the summary and every line are judged against the same moment.
  return RunReminders(dataDir, NotificationNow(), std::cout, std::cerr);
}

int RunReminders(const std::filesystem::path& dataDir, NotificationTime now, std::ostream& out, std::ostream& err) {
  ScopedLogToStream log(err);
  const std::filesystem::path path = RemindersPath(dataDir);
  bool unusable = false;
  NotificationSchedule schedule = ReadScheduleFile(path, &unusable);
  // The flag separates a file that cannot be used from an empty schedule, which goes on to print
  // "0 reminders" and succeeds.
  if (unusable) return kExitFailed;
  // Sorts only the copy in memory. Reminders with equal fire times keep their order from the file.
  std::stable_sort(schedule.notifications.begin(), schedule.notifications.end(),
                   [](const auto& a, const auto& b) { return a.notification.fireTime < b.notification.fireTime; });
  // Must use the same comparison as PrintReminder, or the totals would disagree with the lines
  // below. With 3 reminders and 2 still to come, the line ends "(2 scheduled, 1 shown)".
  const auto scheduled = std::count_if(schedule.notifications.begin(), schedule.notifications.end(),
                                       [now](const auto& s) { return s.notification.fireTime > now; });
  const auto total = static_cast<long>(schedule.notifications.size());
  out << total << (total == 1 ? " reminder in " : " reminders in ") << EscapeForLog(path.string()) << " (" << scheduled
      << " scheduled, " << total - scheduled << " shown)\n";
  for (const auto& s : schedule.notifications) PrintReminder(s, now, out);
  return kExitOk;
}

}  // namespace dm
