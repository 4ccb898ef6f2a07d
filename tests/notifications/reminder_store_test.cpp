// The stored schedule: <data>/reminders.json outlives the service that wrote it, a damaged or hostile
// file reads as an empty schedule with one error line, and the service refuses what it could not keep.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/services/local_notifications_desktop.h"
#include "platform/services/local_notifications_file.h"
#include "platform/services/local_notifications_time.h"
#include "support/fresh_process.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace dm {
namespace {

using test::ReadText;
using test::WriteText;

using namespace std::chrono_literals;
using nlohmann::json;

// The service's clock is fixed here and fire times are given as offsets from it, so no result
// depends on when the tests run.
const NotificationTime kNow{std::chrono::seconds{1'800'000'000}};

// Name and description are built from the id, so two channels with different ids differ in all
// their texts and a mix-up shows when whole channels are compared.
NotificationChannel Channel(const std::string& id) {
  NotificationChannel c;
  c.id = id;
  c.name = id + " name";
  c.description = "what " + id + " is for";
  c.importance = NotificationImportance::High;
  c.canShowBadge = false;
  c.lockScreenVisibility = LockScreenVisibility::Private;
  return c;
}

// The fire time is kNow plus the offset: zero is due exactly now, a negative offset lies in the
// past. The body follows from the title, so the title alone tells reminders apart.
LocalNotification Reminder(const std::string& title, std::chrono::seconds after) {
  return {title, title + " body", "icon_s", "icon_l", 1, kNow + after};
}

// Tests here check two things separately: what a live service holds, and what a new service finds
// in the same directory. A match between the two means the change reached the disk.
class ReminderStore : public ::testing::Test {
 protected:
  // Each call builds a new service that reads the file afresh, so a bare Open()-> is a look at the
  // stored state. The clock lambda captures the fixture, so a service must not outlive the test.
  // The nullopt means that no reminder opened this run.
  std::unique_ptr<StoredLocalNotifications> Open() {
    return std::make_unique<StoredLocalNotifications>(dir.Path(), std::nullopt, [this] { return now; });
  }
  std::filesystem::path File() const { return RemindersPath(dir.Path()); }

  // A file as the game writes it: one channel, two reminders.
  json ValidFile() {
    // The text comes from the real writer, so a case that spoils one field fails for that field
    // alone. nextId is 3, one above the highest id in use; the cases on ids build on that.
    NotificationSchedule schedule;
    schedule.channels = {Channel("regularly")};
    schedule.notifications = {{1, "regularly", Reminder("first", 12h)}, {2, "regularly", Reminder("second", 24h)}};
    schedule.nextId = 3;
    return json::parse(ScheduleToJson(schedule));
  }

  test::FreshProcess fresh;
  ScopedLogCapture log;
  test::TempDir dir;
  NotificationTime now = kNow;
};

TEST_F(ReminderStore, ASecondServiceOnTheDirectoryReadsWhatTheFirstLeft) {
  std::vector<ScheduledNotification> sent;
  {
    auto first = Open();
    first->RegisterChannel(Channel("regularly"));
    first->RegisterChannel(Channel("news"));
    first->SendNotification(Reminder("【だれもこの絵が描けない❗\uFE0F😫】", 11h + 54min), "regularly");
    first->SendNotification(Reminder("second", 23h + 54min), "news");
    first->SendNotification(Reminder("third", 5s), "regularly");
    // Copied out because the first service ends with this block. The second one then has only the
    // file to learn from.
    sent = first->Notifications();
  }
  auto second = Open();
  EXPECT_EQ(second->Notifications(), sent);
  // Channels come back whole and in the order they were registered.
  EXPECT_EQ(second->Channels(), (std::vector<NotificationChannel>{Channel("regularly"), Channel("news")}));
  // Ids go on from where the first run stopped.
  EXPECT_EQ(second->SendNotification(Reminder("fourth", 1h), "regularly"), sent.back().id + 1);
  EXPECT_FALSE(log.Contains("notifications:"));
}

TEST_F(ReminderStore, CancellingDisplayedAndScheduledSplitsAtTheClockAndIsStored) {
  auto service = Open();
  service->RegisterChannel(Channel("regularly"));
  service->SendNotification(Reminder("past", -1h), "regularly");
  service->SendNotification(Reminder("due now", 0s), "regularly");
  service->SendNotification(Reminder("future", 1s), "regularly");

  // The boundary belongs to the displayed side: the reminders at -1 h and at exactly 0 s go, the
  // one at +1 s stays.
  service->CancelAllDisplayedNotifications();
  ASSERT_EQ(service->Notifications().size(), 1u);
  EXPECT_EQ(service->Notifications()[0].notification.title, "future");
  // The first service is still open here, so the cancel must have been written at once and not
  // when the service is destroyed.
  EXPECT_EQ(Open()->Notifications(), service->Notifications());

  service->CancelAllScheduledNotifications();
  EXPECT_TRUE(service->Notifications().empty());
  EXPECT_TRUE(Open()->Notifications().empty());
  // Cancelling removes reminders only. The channels stay, in memory and on disk.
  EXPECT_TRUE(Open()->Channels() == service->Channels());
}

// spoil receives a valid reminder and its channel id and breaks one of them; reason is a piece of
// the log line the refusal must leave.
struct RefusalCase {
  const char* name;
  std::function<void(LocalNotification&, std::string&)> spoil;
  const char* reason;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public ReminderStore, public ::testing::WithParamInterface<RefusalCase> {};

// What the file could not hold is never written, so the file stays readable.
TEST_P(Refusals, AreNotStoredAndSaySo) {
  auto service = Open();
  service->RegisterChannel(Channel("regularly"));
  LocalNotification n = Reminder("ok", 1h);
  std::string channel = "regularly";
  GetParam().spoil(n, channel);
  // A refused reminder gets 0 in place of an id, and the caller sees no exception.
  EXPECT_EQ(service->SendNotification(n, channel), 0);
  EXPECT_TRUE(service->Notifications().empty());
  EXPECT_TRUE(log.Contains(GetParam().reason));
  // Reopening proves that the refusal kept the bad value off the disk. Had it been written, the
  // reader would have reported the file as damaged, which the next check rules out.
  EXPECT_TRUE(Open()->Notifications().empty());
  EXPECT_FALSE(log.Contains("damaged"));
}

// The length and upper badge cases sit one past their limits, so a check that is off by one is
// caught; -1 tests the lower end of the badge range. The last argument turns each name into part
// of the test name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        RefusalCase{"UnknownChannel", [](LocalNotification&, std::string& c) { c = "elsewhere"; }, "no channel elsewhere"},
        RefusalCase{"LongTitle",
                    [](LocalNotification& n, std::string&) { n.title.assign(kMaxNotificationTextBytes + 1, 'x'); },
                    "longer than"},
        RefusalCase{"NegativeBadge", [](LocalNotification& n, std::string&) { n.badgeNumber = -1; }, "badge -1"},
        RefusalCase{"HugeBadge", [](LocalNotification& n, std::string&) { n.badgeNumber = kMaxBadgeNumber + 1; },
                    "is outside"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReminderStore, AFullScheduleRefusesMoreAndStaysReadable) {
  NotificationSchedule full;
  full.channels = {Channel("regularly")};
  for (std::size_t i = 0; i < kMaxScheduledNotifications; ++i) {
    // The post-increment leaves nextId one above the last id used, as the reader demands. The
    // schedule is filled in memory and stored with a single write.
    full.notifications.push_back({full.nextId++, "regularly", Reminder("r", 1h)});
  }
  ASSERT_TRUE(WriteScheduleFile(File(), full));
  auto service = Open();
  // A file with exactly the maximum is still valid; the limit itself is allowed and only more than
  // that is refused.
  ASSERT_EQ(service->Notifications().size(), kMaxScheduledNotifications);
  EXPECT_EQ(service->SendNotification(Reminder("one more", 1h), "regularly"), 0);
  EXPECT_TRUE(log.Contains("the schedule is full"));
  EXPECT_EQ(Open()->Notifications().size(), kMaxScheduledNotifications);
  // Room again after a cancel.
  service->CancelAllScheduledNotifications();
  EXPECT_NE(service->SendNotification(Reminder("one more", 1h), "regularly"), 0);
}

// A case sets either spoil or raw. With raw set, spoil is an empty function, and calling that
// would throw.
struct HostileCase {
  const char* name;
  std::function<void(json&)> spoil;  // applied to a valid file
  const char* raw = nullptr;         // or the whole file's text
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileFiles : public ReminderStore, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFiles, ReadAsAnEmptyScheduleWithOneErrorLine) {
  std::string text;
  // Tests the pointer, not the length: the "Empty" case passes "", which is not null and so
  // produces a file of zero bytes.
  if (GetParam().raw) {
    text = GetParam().raw;
  } else {
    json file = ValidFile();
    GetParam().spoil(file);
    text = file.dump();
  }
  WriteText(File(), text);
  auto service = Open();
  EXPECT_TRUE(service->Notifications().empty());
  EXPECT_TRUE(service->Channels().empty());
  // Counting the path and the message separately, each once, shows that a bad file causes one line
  // in total, however many things are wrong with it.
  EXPECT_EQ(log.Count(File().string()), 1);
  EXPECT_EQ(log.Count("is damaged"), 1);
  // Reading never rewrites it; the next change replaces it with a sound file.
  EXPECT_EQ(ReadText(File()), text);
  service->RegisterChannel(Channel("regularly"));
  service->SendNotification(Reminder("fresh", 1h), "regularly");
  ASSERT_EQ(Open()->Notifications().size(), 1u);
  // Still one: the service opened just above read the replaced file without a complaint.
  EXPECT_EQ(log.Count("is damaged"), 1);
}

// Returns a reference into the document, so a case can assign or erase fields in place. Index 0 is
// the reminder with id 1, index 1 the one with id 2.
json& Note(json& f, int i = 0) { return f["notifications"][static_cast<std::size_t>(i)]; }

// The cases go from text that does not parse, through a wrong top level, to single bad fields. The
// large ids catch narrowing: 4294967296 is 2^32 and would become 0 in 32 bits,
// 18446744073709551615 is 2^64-1 and would become -1 as a signed 64-bit value. Setting next_id to
// 2 collides with the reminder that already has id 2, so the next one sent would repeat it.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileFiles,
    ::testing::Values(
        HostileCase{"NotJson", nullptr, "{\"version\": 1, \"channels\": ["},
        HostileCase{"Empty", nullptr, ""},
        HostileCase{"NotUtf8", nullptr, "{\"version\":1,\"next_id\":1,\"channels\":[],\"notifications\":[],\"x\":\"\xff\"}"},
        HostileCase{"NestedDeep", nullptr,
                    "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]"
                    "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"},
        HostileCase{"AList", nullptr, "[]"},
        HostileCase{"OtherVersion", [](json& f) { f["version"] = 2; }},
        HostileCase{"NoNotifications", [](json& f) { f.erase("notifications"); }},
        HostileCase{"NotificationsNotAList", [](json& f) { f["notifications"] = "many"; }},
        HostileCase{"TooManyNotifications",
                    [](json& f) {
                      // The file already holds two reminders, so this ends at the maximum plus
                      // two.
                      for (std::size_t i = 0; i < kMaxScheduledNotifications; ++i) f["notifications"].push_back(Note(f));
                    }},
        HostileCase{"NegativeId", [](json& f) { Note(f)["id"] = -1; }},
        HostileCase{"IdBeyondInt", [](json& f) { Note(f)["id"] = 4294967296LL; }},
        HostileCase{"IdBeyondLongLong", [](json& f) { Note(f)["id"] = 18446744073709551615ULL; }},
        HostileCase{"IdAFraction", [](json& f) { Note(f)["id"] = 1.5; }},
        HostileCase{"RepeatedId", [](json& f) { Note(f, 1)["id"] = 1; }},
        HostileCase{"IdNotBelowNextId", [](json& f) { f["next_id"] = 2; }},
        HostileCase{"BadgeOutOfRange", [](json& f) { Note(f)["badge"] = 100000; }},
        HostileCase{"TitleNotAString", [](json& f) { Note(f)["title"] = json::array({"a"}); }},
        HostileCase{"TitleTooLong", [](json& f) { Note(f)["title"] = std::string(kMaxNotificationTextBytes + 1, 'x'); }},
        HostileCase{"NoFireTime", [](json& f) { Note(f).erase("fire_time"); }},
        HostileCase{"FireTimeWithoutOffset", [](json& f) { Note(f)["fire_time"] = "2027-01-15T08:00:00"; }},
        HostileCase{"FireTimeImpossibleDate", [](json& f) { Note(f)["fire_time"] = "2027-02-30T08:00:00Z"; }},
        HostileCase{"FireTimeANumber", [](json& f) { Note(f)["fire_time"] = 1800000000; }},
        HostileCase{"ChannelUnknownImportance", [](json& f) { f["channels"][0]["importance"] = "urgent"; }},
        HostileCase{"ChannelEmptyId", [](json& f) { f["channels"][0]["id"] = ""; }},
        HostileCase{"ChannelRepeated", [](json& f) { f["channels"].push_back(f["channels"][0]); }},
        HostileCase{"ChannelFlagNotABool", [](json& f) { f["channels"][0]["lights"] = 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

// make puts something other than an ordinary, readable schedule at the file's path. It also gets
// the directory, which the link case needs to name its target.
struct FileKindCase {
  const char* name;
  std::function<void(const std::filesystem::path& file, const std::filesystem::path& dir)> make;
};

void PrintTo(const FileKindCase& c, std::ostream* os) { *os << c.name; }

class UnreadableFiles : public ReminderStore, public ::testing::WithParamInterface<FileKindCase> {};

// Never waited on, never read through a link; the next write puts a regular file in its place.
TEST_P(UnreadableFiles, ReadAsAnEmptyScheduleAndAreNeverWrittenThrough) {
  // The target is a valid schedule on purpose: if the link were followed, its two reminders would
  // show up and the check for an empty list would fail.
  const std::filesystem::path elsewhere = dir / "elsewhere.json";
  WriteText(elsewhere, ValidFile().dump());
  const std::string before = ReadText(elsewhere);
  GetParam().make(File(), dir.Path());
  auto service = Open();
  EXPECT_TRUE(service->Notifications().empty());
  EXPECT_EQ(log.Count(File().string()), 1);
  // A different message from "is damaged": here the content was never judged.
  EXPECT_TRUE(log.Contains("cannot read"));
  service->RegisterChannel(Channel("regularly"));
  service->SendNotification(Reminder("fresh", 1h), "regularly");
  // Writing through the link would have changed the target. Unchanged text means that the link
  // itself was replaced.
  EXPECT_EQ(ReadText(elsewhere), before);
}

// The fifo has no writer, and a plain blocking open for reading would wait on it forever, so that
// case would hang instead of failing. The oversized file is one byte past the limit.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableFiles,
    ::testing::Values(FileKindCase{"LinkToAValidFile",
                                   [](const auto& file, const auto& d) {
                                     // The first argument is the target and the second the link to
                                     // create, so the link stands at the schedule's path.
                                     std::filesystem::create_symlink(d / "elsewhere.json", file);
                                   }},
                      FileKindCase{"Fifo", [](const auto& file, const auto&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
                      FileKindCase{"Directory", [](const auto& file, const auto&) { std::filesystem::create_directory(file); }},
                      FileKindCase{"TooLarge",
                                   [](const auto& file, const auto&) {
                                     WriteText(file, std::string(kMaxScheduleFileBytes + 1, ' '));
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReminderStore, AMissingFileIsAnEmptyScheduleWithoutComplaint) {
  EXPECT_TRUE(Open()->Notifications().empty());
  EXPECT_TRUE(log.Sink().Lines().empty());
  // Opening a service writes nothing; the file first appears with a change.
  EXPECT_FALSE(std::filesystem::exists(File()));
}

}  // namespace
}  // namespace dm
