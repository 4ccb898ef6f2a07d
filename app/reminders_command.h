// `doodlemere reminders`: prints the reminder notifications the game left scheduled in the data directory.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "platform/services/local_notifications.h"

namespace dm {

// A first line "N reminders in PATH (S scheduled, D shown)", then one line per reminder in order of
// fire time, tab-separated key=value fields:
//   fire_time=2026-12-24T07:57:00+09:00  state=scheduled  channel=regularly  title=…  body=…
//   badge=1  small_icon=icon_s  large_icon=icon_l
// Fire times are in the machine's time zone; texts are escaped like log lines. Exit status 0, or 1
// after an error line on err when the file cannot be read or is damaged. Never writes anything.
int RunReminders(const std::filesystem::path& dataDir);
int RunReminders(const std::filesystem::path& dataDir, NotificationTime now, std::ostream& out, std::ostream& err);

}  // namespace dm
