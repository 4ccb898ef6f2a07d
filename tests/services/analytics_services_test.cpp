// The JSON Lines files of the three analytics services hold exactly the events sent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>

#include "platform/log.h"
#include "platform/safe_file.h"
#include "platform/services/analytics_services.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace dm {
namespace {

using test::ReadText;

// A file that cannot be opened gives an empty list, so a missing file shows up as a wrong line
// count and not as a crash. The newlines are dropped.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A clock that ticks a quarter second per read, so every line's time is known.
AnalyticsClock TickingClock() {
  // The time sits behind a shared pointer so that copies of the returned clock go on with one
  // count and do not each start again.
  auto now = std::make_shared<double>(1700000000.0);
  return [now] {
    // Returns the value from before the step, so the first line carries 1700000000.0 and the
    // second 1700000000.25.
    const double t = *now;
    *now += 0.25;
    return t;
  };
}

TEST(AnalyticsServicesTest, EventLinesKeepParameterOrderAndTextValues) {
  test::TempDir dir;
  {
    // The inner block destroys the service before the file is read, so this test does not depend
    // on when lines are flushed. The next test covers that.
    JsonlEventAnalytics events(dir.Path(), TickingClock());
    // The parameters are out of alphabetical order on purpose: a sorted map would put level first.
    // The values are text and stay quoted, so level is "5" and not 5, and the quotes in the stage
    // name must come out escaped.
    events.LogEvent(EventAnalyticsService::kEventLevelEnd,
                    {{"stage_name", "Stage \"7\""}, {"level", "5"}, {"stage_id", "7"}});
    events.LogEvent("level_5");
  }
  EXPECT_EQ(ReadLines(dir / "analytics/events.jsonl"),
            (std::vector<std::string>{
                R"({"t":1700000000.0,"event":"level_end","params":{"stage_name":"Stage \"7\"","level":"5","stage_id":"7"}})",
                R"({"t":1700000000.25,"event":"level_5","params":{}})",
            }));
}

TEST(AnalyticsServicesTest, LinesAreOnDiskAsSoonAsTheyAreSent) {
  test::TempDir dir;
  // The service stays alive while the file is read, so a line held back in a buffer until
  // destruction would fail the count.
  JsonlEventAnalytics events(dir.Path(), TickingClock());
  events.LogEvent("first");
  EXPECT_EQ(ReadLines(dir / "analytics/events.jsonl").size(), 1u);
  events.LogEvent("second");
  EXPECT_EQ(ReadLines(dir / "analytics/events.jsonl").size(), 2u);
}

TEST(AnalyticsServicesTest, ProgressionEventsNeedInitialisation) {
  test::TempDir dir;
  {
    JsonlProgressionAnalytics progression(dir.Path(), TickingClock());
    // A dropped event does not read the clock either: the initialize line below still has the
    // first time, 1700000000.0.
    progression.AddProgressionEvent(ProgressionStatus::Complete, "Level_0001", "Level_Progress");  // dropped
    progression.Initialize();
    progression.AddProgressionEvent(ProgressionStatus::Complete, "Level_0007", "Level_Progress");
    // The duration is written as a number, and the empty placement is kept as an empty string and
    // not left out.
    progression.AddAdEvent(AdAction::Show, AdType::Interstitial, "sim", "", 30);
  }
  EXPECT_EQ(ReadLines(dir / "analytics/progression.jsonl"),
            (std::vector<std::string>{
                R"({"t":1700000000.0,"event":"initialize","params":{}})",
                R"({"t":1700000000.25,"event":"progression","params":{"status":"complete","progression01":"Level_0007","progression02":"Level_Progress"}})",
                R"({"t":1700000000.5,"event":"ad","params":{"action":"show","ad_type":"interstitial","network":"sim","placement":"","duration":30}})",
            }));
}

TEST(AnalyticsServicesTest, AttributionInstancesPerKeyAndNoKeyInTheFile) {
  test::TempDir dir;
  const std::string key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  {
    JsonlAttributionProvider provider(dir.Path(), TickingClock());
    AttributionService& first = provider.GetInstance(key);
    // The same key must give the same object and another key a different one. In the file the
    // instance is named by a number, here 1 for the first key asked for.
    EXPECT_EQ(&first, &provider.GetInstance(key));
    EXPECT_NE(&first, &provider.GetInstance("ZYXWVUTSRQPONMLKJIHGFEDCBA543210"));
    first.Connect();
    first.SendEvent("Reach_200");
  }
  const auto lines = ReadLines(dir / "analytics/attribution.jsonl");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       R"({"t":1700000000.0,"event":"connect","params":{"instance":1}})",
                       R"({"t":1700000000.25,"event":"custom_event","params":{"instance":1,"name":"Reach_200"}})",
                   }));
  // Searching for the first eight characters would also find a shortened key.
  for (const auto& line : lines) EXPECT_EQ(line.find("ABCDEFGH"), std::string::npos);
}

TEST(AnalyticsServicesTest, EachServiceHasItsOwnFileAndAppendsAcrossRuns) {
  test::TempDir dir;
  // Each pass destroys its service and opens the file anew, so two lines at the end mean the
  // second run appended and did not truncate. Both clocks start at the same time, so only the
  // count is compared.
  for (int run = 0; run < 2; ++run) {
    JsonlEventAnalytics events(dir.Path(), TickingClock());
    events.LogEvent("run");
  }
  EXPECT_EQ(ReadLines(dir / "analytics/events.jsonl").size(), 2u);
  // The two services that were not used must leave no file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "analytics/progression.jsonl"));
  EXPECT_FALSE(std::filesystem::exists(dir / "analytics/attribution.jsonl"));
}

TEST(AnalyticsServicesTest, InvalidTextIsReplacedInsteadOfThrown) {
  test::TempDir dir;
  JsonlEventAnalytics events(dir.Path(), TickingClock());
  // The bytes 0xFF and 0xFE never occur in valid UTF-8. The event must still give its one line, so
  // dropping it would fail as well.
  EXPECT_NO_THROW(events.LogEvent("bad", {{"stage_name", std::string("\xff\xfe")}}));
  EXPECT_EQ(ReadLines(dir / "analytics/events.jsonl").size(), 1u);
}

// One obstacle in the way of the event file: plant sets it up in a fresh folder, and reason is the
// text the log must give for refusing it.
struct PlantedCase {
  const char* name;
  std::function<void(const test::TempDir&)> plant;
  const char* reason;
};

TEST(AnalyticsServicesTest, PlantedLinksAndSpecialFilesAreNeverWrittenThrough) {
  using namespace std::chrono_literals;
  const std::vector<PlantedCase> cases = {
      {"the file is a link to another file",
       [](const test::TempDir& d) {
         std::filesystem::create_directory(d / "analytics");
         std::filesystem::create_symlink(d / "victim.txt", d / "analytics/events.jsonl");
       },
       "is a symbolic link"},
      {"the file is a dangling link",
       [](const test::TempDir& d) {
         std::filesystem::create_directory(d / "analytics");
         // The target does not exist, so opening through the link for writing would create it. The
         // check for this name below catches that.
         std::filesystem::create_symlink(d / "created_by_the_game.txt", d / "analytics/events.jsonl");
       },
       "is a symbolic link"},
      {"the folder is a link to another folder",
       [](const test::TempDir& d) {
         std::filesystem::create_directory(d / "elsewhere");
         std::filesystem::create_symlink(d / "elsewhere", d / "analytics");
       },
       "is a symbolic link"},
      {"the file is a FIFO nobody reads",
       [](const test::TempDir& d) {
         std::filesystem::create_directory(d / "analytics");
         // Opening a FIFO for writing normally waits until someone reads it, which is why the
         // events are sent from another thread. A failed ASSERT here leaves only this lambda, not
         // the test.
         ASSERT_EQ(::mkfifo((d / "analytics/events.jsonl").c_str(), 0600), 0);
       },
       "is not a regular file"},
      {"the file is a directory",
       [](const test::TempDir& d) { std::filesystem::create_directories(d / "analytics/events.jsonl"); },
       "is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    { std::ofstream(dir / "victim.txt") << "precious"; }
    c.plant(dir);
    ScopedLogCapture log;
    // Runs on its own thread so that a blocked open becomes a reported failure after 30 seconds
    // and does not hang the test program.
    auto sent = std::async(std::launch::async, [&] {
      JsonlEventAnalytics events(dir.Path(), TickingClock());
      events.LogEvent("first");
      events.LogEvent("second");
    });
    if (sent.wait_for(30s) != std::future_status::ready) {
      ADD_FAILURE() << "sending an event blocked";
      // On Linux, opening a FIFO for both reading and writing succeeds at once and gives the stuck
      // writer its reader. Without this, the wait below, and the future's destructor too, would
      // never return.
      UniqueFd release(::open((dir / "analytics/events.jsonl").c_str(), O_RDWR | O_NONBLOCK));
      sent.wait();
    }
    // Two events were sent, so a count of 1 shows that the second was dropped in silence.
    EXPECT_EQ(log.Count("its events are dropped"), 1);  // said once, not per event
    EXPECT_TRUE(log.Contains(c.reason));
    ASSERT_FALSE(log.Sink().Lines().empty());
    EXPECT_EQ(log.Sink().Lines().front().level, LogLevel::Error);
    EXPECT_EQ(ReadText(dir / "victim.txt"), "precious");
    EXPECT_FALSE(std::filesystem::exists(dir / "created_by_the_game.txt"));
    // Catches a write that went through the linked folder; in the other cases this path never
    // exists.
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere/events.jsonl"));
  }
}

TEST(AnalyticsServicesTest, NewFilesAndTheirFolderArePrivate) {
  test::TempDir dir;
  JsonlEventAnalytics events(dir.Path(), TickingClock());
  events.LogEvent("first");
  struct stat info {};
  ASSERT_EQ(::stat((dir / "analytics").c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: 0700 lets only the owner enter
  // the folder, and 0600 below lets only the owner read and write the file.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((dir / "analytics/events.jsonl").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace dm
