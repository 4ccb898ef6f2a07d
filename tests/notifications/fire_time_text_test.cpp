// Fire times as ISO 8601 text: the same instant back from every offset, and nothing from text that
// is not a date, a time and an offset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/services/local_notifications_time.h"

namespace dm {
namespace {

using namespace std::chrono_literals;

// 2000-01-01T00:00:00Z, the well-known 946684800 seconds after the epoch.
const NotificationTime kY2k{std::chrono::seconds{946'684'800}};

// The text serves twice, as the expected output and as the input for reading back.
struct FormatCase {
  std::chrono::seconds offset;
  const char* text;
};

class FireTimeFormat : public ::testing::TestWithParam<FormatCase> {};

// Formatting adds the offset to the clock time and reading takes it away again. At -03:30 midnight
// becomes 20:30 on the day before, which here also changes month and year.
TEST_P(FireTimeFormat, ShowsTheWallClockAtTheOffsetAndReadsBackToTheSameInstant) {
  EXPECT_EQ(FormatIso8601(kY2k, GetParam().offset), GetParam().text);
  EXPECT_EQ(ParseIso8601(GetParam().text), kY2k);
}

// Covers offsets with minutes, both signs, and dates that move back a day. A zero offset is
// written as +00:00, although Z is accepted when reading.
INSTANTIATE_TEST_SUITE_P(Offsets, FireTimeFormat,
                         ::testing::Values(FormatCase{0s, "2000-01-01T00:00:00+00:00"},
                                           FormatCase{9h, "2000-01-01T09:00:00+09:00"},
                                           FormatCase{5h + 45min, "2000-01-01T05:45:00+05:45"},
                                           FormatCase{-(3h + 30min), "1999-12-31T20:30:00-03:30"},
                                           FormatCase{-12h, "1999-12-31T12:00:00-12:00"},
                                           FormatCase{14h, "2000-01-01T14:00:00+14:00"}));

TEST(FireTimeText, ZuluAndAnOffsetNameTheSameInstant) {
  EXPECT_EQ(ParseIso8601("2000-01-01T00:00:00Z"), kY2k);
  // 29 February is 59 days after 1 January, 31 + 28, and exists because 2000 is a leap year.
  EXPECT_EQ(ParseIso8601("2000-02-29T12:34:56+00:00"), kY2k + 59 * 24h + 12h + 34min + 56s);
  EXPECT_EQ(ParseIso8601("2026-12-24T16:05:18+09:00"), ParseIso8601("2026-12-24T07:05:18Z"));
}

// Texts close to the accepted form. The parser has to refuse each one whole instead of using the
// part that fits.
class NotAFireTime : public ::testing::TestWithParam<const char*> {};

TEST_P(NotAFireTime, ReadsAsNothing) { EXPECT_EQ(ParseIso8601(GetParam()), std::nullopt) << GetParam(); }

// The groups are missing parts, wrong separators or offset forms, trailing characters, impossible
// dates and times, and digits or signs out of place. 2001 has no 29 February, and second 60 is
// refused as well.
INSTANTIATE_TEST_SUITE_P(Texts, NotAFireTime,
                         ::testing::Values("", "2000-01-01", "2000-01-01T00:00:00", "2000-01-01 00:00:00Z",
                                           "2000-01-01T00:00:00z", "2000-01-01T00:00:00+0900",
                                           "2000-01-01T00:00:00+24:00", "2000-01-01T00:00:00+09:60",
                                           "2000-01-01T00:00:00Z ", "2000-01-01T00:00:00+09:00x",
                                           "2001-02-29T00:00:00Z", "2000-13-01T00:00:00Z", "2000-00-10T00:00:00Z",
                                           "2000-01-32T00:00:00Z", "2000-01-01T24:00:00Z", "2000-01-01T23:60:00Z",
                                           "2000-01-01T23:59:60Z", "+2000-01-01T00:00:00Z", "2000-1-01T00:00:00Z",
                                           "２０００-01-01T00:00:00Z", "-000-01-01T00:00:00Z"));

// The machine's zone decides the offset shown, also across a change of summer time.
TEST(FireTimeText, LocalTimeUsesTheZonesOffsetAtThatInstant) {
  const char* old = std::getenv("TZ");
  // Copied at once, because changing the environment may invalidate the text that getenv points
  // to. Afterwards old is only tested for null, to tell an unset variable from an empty one.
  const std::string saved = old ? old : "";
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  const NotificationTime winter = *ParseIso8601("2027-01-15T12:00:00Z");
  const NotificationTime summer = *ParseIso8601("2027-07-15T12:00:00Z");
  // Both texts are made while the changed zone is active; the comparisons wait until the old zone
  // is back.
  const std::string winterText = FormatIso8601Local(winter);
  const std::string summerText = FormatIso8601Local(summer);
  if (old) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  // Berlin is one hour ahead in winter and two in summer, so the same noon shows as 13:00 and
  // 14:00.
  EXPECT_EQ(winterText, "2027-01-15T13:00:00+01:00");
  EXPECT_EQ(summerText, "2027-07-15T14:00:00+02:00");
}

}  // namespace
}  // namespace dm
