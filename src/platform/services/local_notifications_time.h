// Fire times as ISO 8601 text with the offset from UTC ("2026-12-24T07:57:00+09:00"), both ways.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/local_notifications.h"

namespace dm {

// The instant as the wall clock reads it at utcOffset east of UTC, with that offset.
std::string FormatIso8601(NotificationTime time, std::chrono::seconds utcOffset);
// The same in the machine's local time zone (its offset at that instant).
std::string FormatIso8601Local(NotificationTime time);
// The machine's offset from UTC at that instant.
std::chrono::seconds LocalUtcOffset(NotificationTime time);

// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or "+HH:MM"/"-HH:MM"; nothing for any other text,
// an impossible date or time of day, or an offset of a day or more.
std::optional<NotificationTime> ParseIso8601(std::string_view text);

}  // namespace dm
