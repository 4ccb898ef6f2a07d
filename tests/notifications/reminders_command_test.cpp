// `doodlemere reminders` on a real data directory: what it prints, and how it reports a bad file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/services/local_notifications_desktop.h"
#include "platform/services/local_notifications_time.h"
#include "support/fresh_process.h"
#include "support/temp_dir.h"

// The app folder is not part of the library; compile the command into this test.
#include "../../app/reminders_command.cpp"

namespace dm {
namespace {

using namespace std::chrono_literals;

// Send gives this moment to the service and Run gives it to the command, so "shown" and
// "scheduled" are decided against one clock.
const NotificationTime kNow = *ParseIso8601("2027-03-01T10:00:00Z");

// getline yields no extra empty entry for a final newline, so the size is the number of printed
// lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RemindersCommand : public ::testing::Test {
 protected:
  // Both streams are emptied first, so a test sees the output of its latest run only.
  int Run() {
    out.str("");
    err.str("");
    return RunReminders(dir.Path(), kNow, out, err);
  }
  // Each call opens and closes its own service, so a reminder can reach the command only through
  // the file. Registering the same channel again on later calls must leave the earlier reminders
  // in place.
  void Send(const std::string& title, std::chrono::seconds after, int badge = 1) {
    StoredLocalNotifications service(dir.Path(), std::nullopt, [] { return kNow; });
    NotificationChannel channel;
    channel.id = "regularly";
    service.RegisterChannel(channel);
    service.SendNotification({title, title + "!", "icon_s", "icon_l", badge, kNow + after}, "regularly");
  }

  test::FreshProcess fresh;
  test::TempDir dir;
  std::ostringstream out, err;
};

TEST_F(RemindersCommand, PrintsEveryFieldOfEachReminderInOrderOfFireTime) {
  // Sent out of order, at +47:54, +11:54 and -0:05 hours, so output in sending order would fail;
  // the expected order is shown, Japanese title, later.
  Send("later", 47h + 54min);
  Send("【だれもこの絵が描けない❗\uFE0F😫】", 11h + 54min);
  Send("shown", -5min, 2);
  ASSERT_EQ(Run(), 0) << err.str();
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 4u) << out.str();
  EXPECT_EQ(lines[0], "3 reminders in " + RemindersPath(dir.Path()).string() + " (2 scheduled, 1 shown)");
  // The times are printed in local time, so the expected text is built with the same formatter and
  // holds in any time zone.
  const auto line = [](NotificationTime t, const char* state, const std::string& title, int badge) {
    return "fire_time=" + FormatIso8601Local(t) + "\tstate=" + state + "\tchannel=regularly\ttitle=" + title +
           "\tbody=" + title + "!\tbadge=" + std::to_string(badge) + "\tsmall_icon=icon_s\tlarge_icon=icon_l";
  };
  EXPECT_EQ(lines[1], line(kNow - 5min, "shown", "shown", 2));
  EXPECT_EQ(lines[2], line(kNow + 11h + 54min, "scheduled", "【だれもこの絵が描けない❗\uFE0F😫】", 1));
  EXPECT_EQ(lines[3], line(kNow + 47h + 54min, "scheduled", "later", 1));
  EXPECT_TRUE(err.str().empty());
}

TEST_F(RemindersCommand, EscapesControlCharactersInTexts) {
  // Fields are separated by tabs, so a raw tab in a title would split it in two. The escape byte
  // would reach the terminal as a colour command.
  Send("a\tb\x1b[31m", 1h);
  ASSERT_EQ(Run(), 0);
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("title=a\\tb\\x1b[31m\t"), std::string::npos) << lines[1];
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
}

TEST_F(RemindersCommand, AnAbsentScheduleIsNoReminders) {
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Lines(out.str()), (std::vector<std::string>{"0 reminders in " + RemindersPath(dir.Path()).string() +
                                                        " (0 scheduled, 0 shown)"}));
  // Looking at the schedule does not create it.
  EXPECT_FALSE(std::filesystem::exists(RemindersPath(dir.Path())));
}

TEST_F(RemindersCommand, ADamagedFileFailsWithTheReasonAndIsLeftAsItWas) {
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and
  // closed before the command reads it.
  std::ofstream(RemindersPath(dir.Path())) << "{\"version\": 1";
  EXPECT_EQ(Run(), kExitFailed);
  // On failure the normal output stays empty and the reason goes to the error stream alone.
  EXPECT_TRUE(out.str().empty());
  EXPECT_NE(err.str().find("is damaged"), std::string::npos) << err.str();
  std::ifstream in(RemindersPath(dir.Path()));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{\"version\": 1");
}

}  // namespace
}  // namespace dm
