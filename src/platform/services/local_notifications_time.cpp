// ISO 8601 fire times with the calendar of <chrono>.
#include "platform/services/local_notifications_time.h"

#include <cstdio>
#include <ctime>

namespace dm {
namespace {

using namespace std::chrono;

// The digits at text[pos, pos + count) as a number, or -1 when any of them is not a digit.
int Digits(std::string_view text, std::size_t pos, std::size_t count) {
  // A text that ends early fails like a wrong character, so ParseIso8601 can ask for fixed
  // positions without checking the length first.
  if (pos + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool CharAt(std::string_view text, std::size_t pos, char expected) { return pos < text.size() && text[pos] == expected; }

std::optional<seconds> ParseOffset(std::string_view rest) {
  if (rest == "Z") return seconds{0};
  // Exactly six characters are needed, so "+09" and "+0900" are refused.
  if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':') return std::nullopt;
  const int hours = Digits(rest, 1, 2);
  const int minutes = Digits(rest, 4, 2);
  if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59) return std::nullopt;
  const seconds offset = hours * 3600s + minutes * 60s;
  // The sign covers hours and minutes together: "-03:30" is -12600 seconds.
  return rest[0] == '-' ? -offset : offset;
}

}  // namespace

std::string FormatIso8601(NotificationTime time, seconds utcOffset) {
  const sys_seconds wall = time + utcOffset;
  // Floor, not truncation, keeps the time of day positive before 1970: one second before the epoch
  // is 23:59:59 of the previous day.
  const sys_days day = floor<days>(wall);
  const year_month_day date{day};
  const hh_mm_ss<seconds> clock{wall - day};
  const long long offsetMinutes = utcOffset.count() / 60;
  // The sign is printed separately, so that -210 minutes become "-03:30" and not "-03:-30".
  const long long absMinutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d%c%02lld:%02lld", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), offsetMinutes < 0 ? '-' : '+', absMinutes / 60,
                absMinutes % 60);
  return text;
}

seconds LocalUtcOffset(NotificationTime time) {
  const std::time_t t = static_cast<std::time_t>(time.time_since_epoch().count());
  std::tm local{};
  // If the conversion fails, the time is treated as UTC.
  if (!::localtime_r(&t, &local)) return seconds{0};
  return seconds{local.tm_gmtoff};
}

std::string FormatIso8601Local(NotificationTime time) { return FormatIso8601(time, LocalUtcOffset(time)); }

std::optional<NotificationTime> ParseIso8601(std::string_view text) {
  const int y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
  const int h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2);
  if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0) return std::nullopt;
  if (!CharAt(text, 4, '-') || !CharAt(text, 7, '-') || !CharAt(text, 10, 'T') || !CharAt(text, 13, ':') ||
      !CharAt(text, 16, ':')) {
    return std::nullopt;
  }
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() knows month lengths and leap years, so 2026-02-29 is refused. So are the hour 24 and a
  // leap second written as 60.
  if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  // The digits at 17 and 18 were found, so the text has at least 19 characters and substr cannot
  // throw. If nothing follows, ParseOffset refuses the empty rest.
  const std::optional<seconds> offset = ParseOffset(text.substr(19));
  if (!offset) return std::nullopt;
  const sys_seconds wall = sys_days{date} + hours{h} + minutes{mi} + seconds{s};
  // The offset is subtracted because it is how far the wall clock is ahead of UTC: 07:57 at +09:00
  // is 22:57 UTC of the day before.
  return NotificationTime{wall - *offset};
}

}  // namespace dm
