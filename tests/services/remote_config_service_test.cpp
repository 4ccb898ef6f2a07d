// The desktop remote-config client against a real local HTTP server, file URLs and its persisted values.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "http_test_server.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/safe_file.h"
#include "platform/services/remote_config_service.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace dm {
namespace {

using test::ReadText;
using test::WriteText;

using namespace std::chrono_literals;

// Drains the main thread's queue until pred holds or the deadline passes.
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MainThread::RunPending();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class RemoteConfigServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { MainThread::Clear(); }
  void TearDown() override { MainThread::Clear(); }

  std::unique_ptr<HttpRemoteConfigService> MakeService(const std::string& url,
                                                       std::chrono::milliseconds timeout = 5000ms) {
    HttpRemoteConfigService::Options options;
    options.url = url;
    options.dataDir = dir.Path();
    options.timeout = timeout;
    return std::make_unique<HttpRemoteConfigService>(options);
  }

  // Fetches and waits for the completion on the main thread; returns the status seen there.
  FetchStatus FetchAndWait(RemoteConfigService& service) {
    bool done = false;
    FetchStatus seen = FetchStatus::Pending;
    service.Fetch(0s, [&] {
      done = true;
      seen = service.LastFetchStatus();
    });
    EXPECT_TRUE(PumpUntil([&] { return done; }));
    return seen;
  }

  bool ActivateAndWait(RemoteConfigService& service) {
    std::optional<bool> result;
    service.Activate([&](bool activated) { result = activated; });
    EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }));
    return result.value_or(false);
  }

  test::TempDir dir;
};

TEST_F(RemoteConfigServiceTest, SuccessfulFetchIsReadOnlyAfterActivation) {
  test::HttpTestServer server([](const std::string& path) {
    if (path != "/config") return test::HttpReply{404, "", true, false};
    return test::HttpReply{200, R"({"Text":"3,1,2","Int":7,"Float":4.5,"Flag":true})", true, false};
  });
  auto service = MakeService(server.Url("/config"));
  service->SetDefaults({{"Int", 4}, {"Other", std::string("kept")}});

  EXPECT_EQ(service->LastFetchStatus(), FetchStatus::Pending);
  ASSERT_EQ(FetchAndWait(*service), FetchStatus::Success);
  EXPECT_EQ(server.RequestCount(), 1);
  // Fetched values wait for activation.
  EXPECT_EQ(service->GetValue("Int").AsDouble(), 4.0);
  EXPECT_EQ(service->GetValue("Int").GetSource(), ConfigValue::Source::Default);

  EXPECT_TRUE(ActivateAndWait(*service));
  EXPECT_EQ(service->GetValue("Text").AsString(), "3,1,2");
  EXPECT_EQ(service->GetValue("Int").AsDouble(), 7.0);
  EXPECT_EQ(service->GetValue("Int").GetSource(), ConfigValue::Source::Remote);
  EXPECT_EQ(service->GetValue("Float").AsDouble(), 4.5);
  EXPECT_TRUE(service->GetValue("Flag").AsBool());
  EXPECT_EQ(service->GetValue("Other").AsString(), "kept");
  EXPECT_EQ(service->GetValue("Missing").GetKind(), ConfigValue::Kind::None);
  // A second activation has nothing new.
  EXPECT_FALSE(ActivateAndWait(*service));
}

TEST_F(RemoteConfigServiceTest, CompletionRunsOnTheMainThreadNotInsideFetch) {
  test::HttpTestServer server([](const std::string&) { return test::HttpReply{200, "{}", true, false}; });
  auto service = MakeService(server.Url("/"));
  const auto mainId = std::this_thread::get_id();
  std::thread::id ranOn;
  bool done = false;
  service->Fetch(0s, [&] {
    ranOn = std::this_thread::get_id();
    done = true;
  });
  EXPECT_FALSE(done);
  EXPECT_EQ(service->LastFetchStatus(), FetchStatus::Pending);
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_EQ(ranOn, mainId);
}

struct FailureCase {
  const char* name;
  test::HttpReply reply;
  const char* logFragment;
};

TEST_F(RemoteConfigServiceTest, BadAnswersEndInFailureAndKeepEarlierValues) {
  const std::string big(HttpRemoteConfigService::kMaxBodyBytes + 512 * 1024, ' ');
  const std::string bigJson = "{\"A\":\"" + std::string(HttpRemoteConfigService::kMaxBodyBytes, 'x') + "\"}";
  const std::vector<FailureCase> cases = {
      {"not found", {404, R"({"A":"remote"})", true, false}, "HTTP 404"},
      {"server error", {500, R"({"A":"remote"})", true, false}, "HTTP 500"},
      {"not json", {200, "<html>hello</html>", true, false}, "not valid JSON"},
      {"json but not an object", {200, R"(["A","remote"])", true, false}, "not a JSON object"},
      {"over the cap with a length", {200, big, true, false}, "larger than 1 MiB"},
      {"over the cap without a length", {200, bigJson, false, false}, "larger than 1 MiB"},
      {"300,000 levels deep", {200, "{\"zzz\":" + std::string(300000, '[') + std::string(300000, ']') + "}", true, false},
       "nests deeper than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::HttpTestServer server([&](const std::string&) { return c.reply; });
    auto service = MakeService(server.Url("/config"));
    service->SetDefaults({{"A", std::string("default")}});
    ScopedLogCapture log;
    EXPECT_EQ(FetchAndWait(*service), FetchStatus::Failure);
    EXPECT_TRUE(log.Contains(c.logFragment));
    EXPECT_FALSE(ActivateAndWait(*service));
    EXPECT_EQ(service->GetValue("A").AsString(), "default");
  }
}

TEST_F(RemoteConfigServiceTest, ServerThatNeverAnswersTimesOut) {
  test::HttpTestServer server([](const std::string&) { return test::HttpReply{200, "", true, true}; });
  auto service = MakeService(server.Url("/config"), 300ms);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FetchAndWait(*service), FetchStatus::Failure);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, 250ms);
  EXPECT_LT(elapsed, 4s);  // the short timeout, not the default one
}

TEST_F(RemoteConfigServiceTest, ValuesOfOtherTypesAreIgnoredWithAWarning) {
  test::HttpTestServer server([](const std::string&) {
    return test::HttpReply{200, R"({"List":[1,2],"Map":{"a":1},"Nothing":null,"Good":"yes","Num":-3})", true, false};
  });
  auto service = MakeService(server.Url("/config"));
  service->SetDefaults({{"List", std::string("5,10")}});
  ScopedLogCapture log;
  ASSERT_EQ(FetchAndWait(*service), FetchStatus::Success);
  ASSERT_TRUE(ActivateAndWait(*service));
  EXPECT_EQ(service->GetValue("List").AsString(), "5,10");
  EXPECT_EQ(service->GetValue("Map").GetKind(), ConfigValue::Kind::None);
  EXPECT_EQ(service->GetValue("Nothing").GetKind(), ConfigValue::Kind::None);
  EXPECT_EQ(service->GetValue("Good").AsString(), "yes");
  EXPECT_EQ(service->GetValue("Num").AsDouble(), -3.0);
  EXPECT_TRUE(log.Contains("'List'"));
  EXPECT_TRUE(log.Contains("'Map'"));
  EXPECT_TRUE(log.Contains("'Nothing'"));
  EXPECT_FALSE(log.Contains("'Good'"));
}

TEST_F(RemoteConfigServiceTest, FileUrls) {
  const auto payload = dir / "payload.json";
  WriteText(payload, R"({"StageIdList":"3;1;2"})");
  auto service = MakeService("file://" + payload.string());
  ASSERT_EQ(FetchAndWait(*service), FetchStatus::Success);
  ASSERT_TRUE(ActivateAndWait(*service));
  EXPECT_EQ(service->GetValue("StageIdList").AsString(), "3;1;2");

  auto missing = MakeService("file://" + (dir / "absent.json").string());
  EXPECT_EQ(FetchAndWait(*missing), FetchStatus::Failure);
}

TEST_F(RemoteConfigServiceTest, FileUrlsAtSpecialFilesFailAtOnce) {
  const auto fifo = dir / "fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.json");
  std::filesystem::create_symlink(fifo, dir / "link_to_fifo.json");
  struct Case {
    const char* name;
    std::string path;
    const char* logFragment;
  };
  const std::vector<Case> cases = {
      {"a FIFO nobody writes to", fifo.string(), "is not a regular file"},
      {"a link to that FIFO", (dir / "link_to_fifo.json").string(), "is not a regular file"},
      {"a directory", (dir / "folder.json").string(), "is a directory"},
      {"a device without end", "/dev/zero", "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto service = MakeService("file://" + c.path);
    service->SetDefaults({{"A", std::string("default")}});
    ScopedLogCapture log;
    EXPECT_EQ(FetchAndWait(*service), FetchStatus::Failure);
    EXPECT_TRUE(log.Contains(c.logFragment));
    EXPECT_EQ(service->GetValue("A").AsString(), "default");
    // Should a worker still sit in open() on the FIFO, this releases it.
    UniqueFd release(::open(fifo.c_str(), O_RDWR | O_NONBLOCK));
  }
}

TEST_F(RemoteConfigServiceTest, PersistedFileThatIsNotARegularFileIsRefusedWithoutBlocking) {
  const auto persisted = dir / "remote_config.json";
  WriteText(dir / "elsewhere.json", R"({"A":"planted"})");
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(persisted.c_str(), 0600), 0); }, "it is not a regular file"},
      {"a directory", [&] { std::filesystem::create_directory(persisted); }, "it is a directory"},
      {"a link to a valid file", [&] { std::filesystem::create_symlink(dir / "elsewhere.json", persisted); },
       "it is a symbolic link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(persisted);
    c.plant();
    ScopedLogCapture log;
    auto made = std::async(std::launch::async, [&] { return MakeService(""); });
    if (made.wait_for(30s) != std::future_status::ready) {
      ADD_FAILURE() << "the start waited on " << persisted;
      UniqueFd release(::open(persisted.c_str(), O_RDWR | O_NONBLOCK));
      made.wait();
    }
    auto service = made.get();
    service->SetDefaults({{"A", std::string("default")}});
    EXPECT_TRUE(log.Contains("cannot read " + persisted.string() + ": " + c.reason));
    ASSERT_FALSE(log.Sink().Lines().empty());
    EXPECT_EQ(log.Sink().Lines().front().level, LogLevel::Error);
    EXPECT_EQ(service->GetValue("A").AsString(), "default");
  }
}

TEST_F(RemoteConfigServiceTest, ActivationNeverWritesThroughPlantedLinks) {
  const auto persisted = dir / "remote_config.json";
  WriteText(dir / "victim.txt", "precious");
  // A link at the file's own name, and at names a temporary for it could once be given.
  std::filesystem::create_symlink(dir / "victim.txt", persisted);
  for (const std::string& suffix : std::vector<std::string>{".tmp", ".tmp-" + std::to_string(::getpid())}) {
    std::filesystem::create_symlink(dir / "victim.txt", persisted.string() + suffix);
  }
  WriteText(dir / "payload.json", R"({"A":"fetched"})");
  {
    auto service = MakeService("file://" + (dir / "payload.json").string());
    ASSERT_EQ(FetchAndWait(*service), FetchStatus::Success);
    ASSERT_TRUE(ActivateAndWait(*service));
  }
  EXPECT_EQ(ReadText(dir / "victim.txt"), "precious");
  struct stat info {};
  ASSERT_EQ(::lstat(persisted.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ScopedLogCapture log;
  auto next = MakeService("");
  EXPECT_EQ(next->GetValue("A").AsString(), "fetched");
  EXPECT_FALSE(log.Contains("cannot read"));
}

struct OutOfRangeCase {
  const char* name;
  std::string payload;
  const char* skipped;  // nullptr: nothing is skipped
};

TEST_F(RemoteConfigServiceTest, NumberOutOfRangeSkipsOnlyItsEntry) {
  const std::vector<OutOfRangeCase> cases = {
      {"too large", R"({"InterstitialFirstShow": 1e400, "StageIdList": "5,6"})", "InterstitialFirstShow"},
      {"too large and negative", R"({"StageIdList": "5,6", "RoomBtnFirstShow": -1.5E+999})", "RoomBtnFirstShow"},
      {"four hundred digits", R"({"InterstitialInterval": 1)" + std::string(400, '0') + R"(, "StageIdList": "5,6"})",
       "InterstitialInterval"},
      {"inside a list", R"({"Nested": [1, 2, 1e400], "StageIdList": "5,6"})", "Nested"},
      {"too small reads as zero", R"({"Tiny": 1e-400, "StageIdList": "5,6"})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "remote_config.json");
    WriteText(dir / "payload.json", c.payload);
    const std::map<std::string, RemoteDefault> defaults = {
        {"InterstitialFirstShow", 4}, {"InterstitialInterval", 30.0f}, {"RoomBtnFirstShow", 11.0f}};
    {
      auto service = MakeService("file://" + (dir / "payload.json").string());
      service->SetDefaults(defaults);
      ScopedLogCapture log;
      ASSERT_EQ(FetchAndWait(*service), FetchStatus::Success);
      ASSERT_TRUE(ActivateAndWait(*service));
      EXPECT_FALSE(log.Contains("not valid JSON"));
      EXPECT_EQ(service->GetValue("StageIdList").AsString(), "5,6");
      if (c.skipped) {
        EXPECT_TRUE(log.Contains(std::string("'") + c.skipped + "' in the answer from file://"));
        for (const LogLine& line : log.Sink().Lines()) {
          if (line.message.find("out of range") != std::string::npos) {
            EXPECT_EQ(line.level, LogLevel::Warning);
          }
        }
        EXPECT_EQ(log.Count("holds a number out of range; ignored"), 1);
        const ConfigValue value = service->GetValue(c.skipped);
        const auto builtIn = defaults.find(c.skipped);
        if (builtIn == defaults.end()) {
          EXPECT_EQ(value.GetKind(), ConfigValue::Kind::None);
        } else {
          EXPECT_EQ(value.AsDouble(), ConfigValueFromDefault(builtIn->second).AsDouble());
        }
      } else {
        EXPECT_FALSE(log.Contains("out of range"));
        EXPECT_EQ(service->GetValue("Tiny").AsDouble(), 0.0);
      }
    }
    // What was kept reads back in the next run without complaint.
    ScopedLogCapture log;
    auto next = MakeService("");
    EXPECT_EQ(next->GetValue("StageIdList").AsString(), "5,6");
    EXPECT_FALSE(log.Contains("damaged"));
  }
}

TEST_F(RemoteConfigServiceTest, NoUrlOrOfflineFailsAtOnceButStillPostsTheCompletion) {
  for (bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "no url");
    test::HttpTestServer server([](const std::string&) { return test::HttpReply{200, "{}", true, false}; });
    auto service = MakeService(offline ? server.Url("/") : "");
    service->SetOffline(offline);
    bool done = false;
    service->Fetch(0s, [&] { done = true; });
    EXPECT_FALSE(done);  // never inside Fetch itself
    MainThread::RunPending();
    EXPECT_TRUE(done);
    EXPECT_EQ(service->LastFetchStatus(), FetchStatus::Failure);
    EXPECT_EQ(server.RequestCount(), 0);
  }
}

TEST_F(RemoteConfigServiceTest, CacheExpiryDecidesWhetherTheServerIsAskedAgain) {
  test::HttpTestServer server([](const std::string&) { return test::HttpReply{200, R"({"A":1})", true, false}; });
  auto service = MakeService(server.Url("/"));
  ASSERT_EQ(FetchAndWait(*service), FetchStatus::Success);
  bool done = false;
  service->Fetch(3600s, [&] { done = true; });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_EQ(service->LastFetchStatus(), FetchStatus::Success);
  EXPECT_EQ(server.RequestCount(), 1);
  EXPECT_EQ(FetchAndWait(*service), FetchStatus::Success);
  EXPECT_EQ(server.RequestCount(), 2);
}

TEST_F(RemoteConfigServiceTest, ActivationPersistsForTheNextRun) {
  test::HttpTestServer server([](const std::string&) {
    return test::HttpReply{200, R"({"InterstitialFirstShow":9,"StageIdList":"5,6","IsPagingAniActive":true})", true,
                           false};
  });
  {
    auto service = MakeService(server.Url("/"));
    ASSERT_EQ(FetchAndWait(*service), FetchStatus::Success);
    // Fetched but not activated: nothing is kept.
    EXPECT_FALSE(std::filesystem::exists(service->PersistPath()));
    ASSERT_TRUE(ActivateAndWait(*service));
    const std::string persisted = ReadText(service->PersistPath());
    EXPECT_NE(persisted.find("\"StageIdList\": \"5,6\""), std::string::npos) << persisted;
  }
  // No temp file is left next to the real one.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);

  auto next = MakeService("");
  next->SetDefaults({{"InterstitialFirstShow", 4}, {"StageIdList", std::string("1,2,3")}});
  EXPECT_EQ(next->GetValue("InterstitialFirstShow").AsDouble(), 9.0);
  EXPECT_EQ(next->GetValue("StageIdList").AsString(), "5,6");
  EXPECT_TRUE(next->GetValue("IsPagingAniActive").AsBool());
  // A failed fetch in the next run leaves the earlier values in place.
  EXPECT_EQ(FetchAndWait(*next), FetchStatus::Failure);
  EXPECT_EQ(next->GetValue("StageIdList").AsString(), "5,6");
}

TEST_F(RemoteConfigServiceTest, DamagedPersistedFileIsReportedAndIgnored) {
  for (const char* content : {"{not json", "[1,2,3]", ""}) {
    SCOPED_TRACE(content);
    WriteText(dir / "remote_config.json", content);
    ScopedLogCapture log;
    auto service = MakeService("");
    service->SetDefaults({{"A", 4}});
    EXPECT_TRUE(log.Contains("remote_config.json is damaged"));
    EXPECT_EQ(service->GetValue("A").AsDouble(), 4.0);
  }
}

TEST_F(RemoteConfigServiceTest, QueryStringAndCredentialsStayOutOfTheLog) {
  test::HttpTestServer server([](const std::string&) { return test::HttpReply{500, "", true, false}; });
  const std::string url = "http://user:PASSWORD1@127.0.0.1:" + std::to_string(server.Port()) + "/cfg?key=SECRET1";
  auto service = MakeService(url);
  ScopedLogCapture log;
  EXPECT_EQ(FetchAndWait(*service), FetchStatus::Failure);
  EXPECT_EQ(server.LastTarget(), "/cfg?key=SECRET1");  // the query does reach the server
  EXPECT_TRUE(log.Contains("/cfg"));
  EXPECT_FALSE(log.Contains("SECRET1"));
  EXPECT_FALSE(log.Contains("PASSWORD1"));
  EXPECT_EQ(HttpRemoteConfigService::RedactUrl("https://a.example.com/x?k=1#f"), "https://a.example.com/x");
}

TEST_F(RemoteConfigServiceTest, DependencyCheckCompletesOnAWorkerThread) {
  auto service = MakeService("");
  std::atomic<bool> done{false};
  std::atomic<int> status{-1};
  std::thread::id ranOn;
  service->CheckAndFixDependencies([&](DependencyStatus s) {
    ranOn = std::this_thread::get_id();
    status = static_cast<int>(s);
    done = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  EXPECT_EQ(status.load(), 0);
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_EQ(DependencyStatusName(DependencyStatus::UnavailableMissing), "UnavailableMissing");
}

TEST_F(RemoteConfigServiceTest, DestroyingTheServiceDuringAFetchIsSafe) {
  test::HttpTestServer server([](const std::string&) { return test::HttpReply{200, "", true, true}; });
  bool done = false;
  std::chrono::steady_clock::duration closing{};
  {
    auto service = MakeService(server.Url("/"), 20000ms);
    service->Fetch(0s, [&] { done = true; });
    std::this_thread::sleep_for(300ms);  // the request is sent; the server stays silent
    const auto start = std::chrono::steady_clock::now();
    service.reset();
    closing = std::chrono::steady_clock::now() - start;
  }
  MainThread::RunPending();
  EXPECT_FALSE(done);
  // The transfer is aborted rather than waited out: a closing game is not held by a silent server
  // (libcurl alone would notice only at its next once-a-second progress call).
  EXPECT_LT(closing, 700ms);
}

struct ConversionCase {
  ConfigValue value;
  double asDouble;
  std::string asString;
  bool asBool;
};

TEST(ConfigValueTest, ConversionsBetweenKinds) {
  using CV = ConfigValue;
  const std::vector<ConversionCase> cases = {
      {CV::FromText("12"), 12.0, "12", false},
      {CV::FromText("-1.5"), -1.5, "-1.5", false},
      {CV::FromText("2e3"), 2000.0, "2e3", false},
      {CV::FromText("12abc"), 0.0, "12abc", false},
      {CV::FromText(" 12"), 0.0, " 12", false},
      {CV::FromText("inf"), 0.0, "inf", false},
      {CV::FromText(""), 0.0, "", false},
      {CV::FromText("TRUE"), 0.0, "TRUE", true},
      {CV::FromText("1"), 1.0, "1", true},
      {CV::FromText("yes"), 0.0, "yes", false},
      {CV::FromInt(4), 4.0, "4", true},
      {CV::FromInt(0), 0.0, "0", false},
      {CV::FromDouble(0.1), 0.1, "0.1", true},
      {CV::FromDouble(4.9), 4.9, "4.9", true},
      {CV::FromDouble(1e21), 1e21, "1e+21", true},
      {CV::FromFloat(30.0f), 30.0, "30", true},
      {CV::FromFloat(0.1f), static_cast<double>(0.1f), "0.1", true},
      {CV::FromBool(true), 1.0, "true", true},
      {CV::FromBool(false), 0.0, "false", false},
      {CV(), 0.0, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asString);
    EXPECT_EQ(c.value.AsDouble(), c.asDouble);
    EXPECT_EQ(c.value.AsString(), c.asString);
    EXPECT_EQ(c.value.AsBool(), c.asBool);
  }
}

}  // namespace
}  // namespace dm
