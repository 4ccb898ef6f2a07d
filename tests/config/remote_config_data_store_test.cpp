// The remote config store: built-in values, list parsing, the start-up sequence and the fetched-values callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <set>

#include "config/remote_config_data_store.h"
#include "fake_remote_config_service.h"
#include "platform/services/services.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

using Store = RemoteConfigDataStore;

// The expected list is rebuilt by rule instead of being copied: 203 ids less 8, 9 and 10 gives
// 200, of which 193 run upwards and seven close the list. The final comparison covers values and
// order together; the checks around it give a clearer message when just a count or a position is
// off.
TEST(RemoteConfigBuiltInsTest, StageIdListHasTheTwoHundredIdsInTheirOrder) {
  const std::vector<int> ids = Store::BuiltInStageIdList();
  // A fatal check, because the fixed positions 7 and 192 read below would lie outside a shorter
  // vector.
  ASSERT_EQ(ids.size(), 200u);
  for (int missing : {8, 9, 10}) EXPECT_EQ(std::count(ids.begin(), ids.end(), missing), 0) << missing;
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 200u);  // no duplicates
  // Every id 1..203 but 8-10, ascending, with seven ids held back to the end.
  const std::vector<int> heldBack = {13, 18, 20, 35, 42, 46, 52};
  std::vector<int> expected;
  for (int id = 1; id <= 203; ++id) {
    if (id >= 8 && id <= 10) continue;
    // Held-back ids are skipped here and appended after the loop, so each of them still appears
    // exactly once.
    if (std::find(heldBack.begin(), heldBack.end(), id) != heldBack.end()) continue;
    expected.push_back(id);
  }
  expected.insert(expected.end(), heldBack.begin(), heldBack.end());
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(ids.front(), 1);
  // Ids 1 to 7 fill positions 0 to 6. With 8, 9 and 10 absent, 11 comes next.
  EXPECT_EQ(ids[7], 11);
  // 203 - 3 - 7 leaves 193 ascending ids, so position 192 is the last of them, and 13 opens the
  // held-back tail at position 193.
  EXPECT_EQ(ids[192], 203);
}

// One input text with its parsed list. nullopt means that no number was found at all, which the
// parser reports differently from a list.
struct ListCase {
  const char* text;
  std::optional<std::vector<int>> expected;
};

// Commas and semicolons both separate, and blanks around an item are dropped. An item that is not
// wholly one int is skipped without spoiling its neighbours, so "4.9,7" gives just 7 and "1 2"
// gives nothing. Numbers outside the int range are dropped, not clamped: 2147483648 vanishes while
// 2147483647 stays.
TEST(RemoteConfigListTest, ParsingTable) {
  const std::vector<ListCase> cases = {
      {"3,1, 2,x,,5", std::vector<int>{3, 1, 2, 5}},
      {"5,10,20,30", std::vector<int>{5, 10, 20, 30}},
      {"5;10,20", std::vector<int>{5, 10, 20}},
      {" -7 ; +8 ,\t9\n", std::vector<int>{-7, 8, 9}},
      {"0,0,-1,4,4", std::vector<int>{0, 0, -1, 4, 4}},
      {"2147483647,2147483648,-2147483648,-2147483649,99999999999999999999", std::vector<int>{INT_MAX, INT_MIN}},
      {"4.9,7", std::vector<int>{7}},
      {"", std::nullopt},
      {",;,,;", std::nullopt},
      {"abc", std::nullopt},
      {"1 2", std::nullopt},
      {"+-5,- 5,+,-", std::nullopt},
      {"0x10,1e3", std::nullopt},
  };
  for (const auto& c : cases) {
    // Adds the input text to a failure message, since the rows share one expectation.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Store::ParseIntList(c.text), c.expected);
  }
  // The opposite direction. The start-up test finds list defaults registered as text in this form.
  EXPECT_EQ(Store::JoinIntList({5, 10, 20, 30}), "5,10,20,30");
  // An empty list becomes empty text, which the table above reads back as nullopt, so an empty
  // list does not survive a round trip.
  EXPECT_EQ(Store::JoinIntList({}), "");
}

// The fraction is cut, not floored, so -1.5 gives -1 and not -2. Doubles beyond the int range end
// at the nearest limit, since a plain C++ conversion of such a value is undefined. This differs
// from list items, where an out-of-range number is dropped.
TEST(RemoteConfigListTest, TruncationTowardZero) {
  EXPECT_EQ(Store::TruncateToInt(4.9), 4);
  EXPECT_EQ(Store::TruncateToInt(-1.5), -1);
  EXPECT_EQ(Store::TruncateToInt(0.0), 0);
  EXPECT_EQ(Store::TruncateToInt(1e12), INT_MAX);
  EXPECT_EQ(Store::TruncateToInt(-1e12), INT_MIN);
}

// Runs the store over a fake service whose completions arrive on threads. The registry and the
// store both keep static state, so it is reset before and after each test; otherwise one test's
// instance would carry over to the next.
class RemoteConfigStoreTest : public test::EngineFixture {
 protected:
  RemoteConfigStoreTest() {
    // Both resets come before the fake is installed, so a test begins with no earlier store and
    // with this fake as the registered service.
    Services::Reset();
    Store::ResetForTests();
    fake = std::make_shared<test::FakeRemoteConfigService>();
    // The fake stamps its calls with engine time instead of real time, which lets tests compare
    // checkTimes with the store's waits.
    fake->clock = [this] { return engine.Time(); };
    Services::SetRemoteConfig(fake);
  }
  ~RemoteConfigStoreTest() override {
    // Threads end before anything is taken down, because the fake's clock refers to this fixture
    // and its engine.
    fake->JoinThreads();
    Services::Reset();
    Store::ResetForTests();
  }

  Store* CreateStore() { return Create("RemoteConfig")->AddComponent<Store>(); }

  // One frame, then the fake's completion threads are waited for so their posts are queued.
  void Frame(int frames = 1) {
    // Joining after each step makes the runs repeatable: what a completion posts during one frame
    // is already queued when the next frame starts, however the threads were scheduled.
    for (int i = 0; i < frames; ++i) {
      Step();
      fake->JoinThreads();
    }
  }
  // Converts seconds at 60 frames each. Adding 0.5 rounds to the nearest frame, so 0.15 s is 9
  // frames even if the product lands slightly below 9.
  void FramesFor(double seconds) { Frame(static_cast<int>(seconds * 60.0 + 0.5)); }

  std::shared_ptr<test::FakeRemoteConfigService> fake;
};

// No frame runs here, so these values have to be in place as soon as the component exists. Other
// code may read the settings before start-up has got anywhere.
TEST_F(RemoteConfigStoreTest, BuiltInValuesBeforeAnyFetch) {
  Store* store = CreateStore();
  EXPECT_EQ(store->InterstitialFirstShow.Value, 4);
  EXPECT_EQ(store->InterstitialInterval.Value, 30.0f);
  EXPECT_EQ(store->RoomBtnFirstShow.Value, 11.0f);
  EXPECT_EQ(store->ConversionPlayTimes.Value, (std::vector<int>{5, 10, 20, 30}));
  EXPECT_EQ(store->ConversionInstTimes.Value, (std::vector<int>{5, 10, 20, 30}));
  EXPECT_EQ(store->StageIdList.Value, Store::BuiltInStageIdList());
  EXPECT_EQ(store->PushTextNumberList.Value, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(store->PushTimeDecreasing.Value, 6);
  EXPECT_TRUE(store->IsGifAniActive.Value);
  EXPECT_FALSE(store->IsPagingAniActive.Value);
  EXPECT_FALSE(store->IsAlreadyFetched());
  // PropertyName is the key text of a setting; "StageIdList" is also the key under which its
  // default is registered.
  EXPECT_EQ(store->StageIdList.PropertyName, "StageIdList");
  EXPECT_EQ(store->PushTimeDecreasing.PropertyName, "PushTimeDecreasing");
}

// Follows start-up in order: a wait of 0.2 s, the dependency check, the defaults, one fetch and a
// first apply. The two waits run 9 and then 6 frames, so the check must fall between 0.15 s and
// 0.25 s.
TEST_F(RemoteConfigStoreTest, StartUpRegistersNineDefaultsFetchesAndAppliesOnce) {
  Store* store = CreateStore();
  FramesFor(0.15);
  EXPECT_EQ(fake->checkAttempts, 0);  // waits 0.2 s after start
  FramesFor(0.1);
  ASSERT_EQ(fake->checkAttempts, 1);
  // A wait can end only on a frame, so the check may come up to one frame late; the tiny extra
  // term absorbs rounding.
  EXPECT_NEAR(fake->checkTimes[0], 0.2, 1.0 / 60 + 1e-6);
  // The store's object is marked to outlive scene loads, which the scene-load test below relies
  // on.
  EXPECT_TRUE(engine.IsSurvivor(&store->Owner()));
  EXPECT_TRUE(log.Contains("RemoteConfig: all dependencies are available"));

  const auto& d = fake->registeredDefaults;
  ASSERT_EQ(d.size(), 9u);
  // The store has ten settings but registers nine. PushTimeDecreasing stays local, and the next
  // test shows that a remote value for it has no effect.
  EXPECT_EQ(d.count("PushTimeDecreasing"), 0u);
  // std::get throws if the variant holds another type, so these lines pin the type of each default
  // as well as its value.
  EXPECT_EQ(std::get<int>(d.at("InterstitialFirstShow")), 4);
  EXPECT_EQ(std::get<float>(d.at("InterstitialInterval")), 30.0f);
  EXPECT_EQ(std::get<float>(d.at("RoomBtnFirstShow")), 11.0f);
  // Lists travel as comma-separated text; the service is given no list type.
  EXPECT_EQ(std::get<std::string>(d.at("ConversionPlayTimes")), "5,10,20,30");
  EXPECT_EQ(std::get<std::string>(d.at("ConversionInstTimes")), "5,10,20,30");
  EXPECT_EQ(std::get<std::string>(d.at("PushTextNumberList")), "1,2,3,4,5,6,7");
  EXPECT_EQ(std::get<std::string>(d.at("StageIdList")), Store::JoinIntList(Store::BuiltInStageIdList()));
  EXPECT_EQ(std::get<bool>(d.at("IsGifAniActive")), true);
  EXPECT_EQ(std::get<bool>(d.at("IsPagingAniActive")), false);
  // Comparing the whole vector checks two things, that there was a single fetch and that its
  // expiry was 0.
  EXPECT_EQ(fake->fetchExpiries, std::vector<long long>{0});
  // The first apply ran at once, over the defaults: nothing changed.
  EXPECT_EQ(log.Count("----RC ApplyValue-----"), 1);
  EXPECT_EQ(store->StageIdList.Value, Store::BuiltInStageIdList());
  EXPECT_EQ(store->InterstitialFirstShow.Value, 4);
}

// The remote values come in types that often differ from the settings, to exercise the
// conversions: text to float, int to float, double to int, and text to bool without regard to
// case.
TEST_F(RemoteConfigStoreTest, FetchedValuesAreAppliedAfterActivationAndOnFetchedRunsOnceOnALaterTurn) {
  // Set before the store exists, so the one fetch made at start-up finds these values.
  fake->remote = {
      {"InterstitialFirstShow", ConfigValue::FromDouble(4.9)},
      {"InterstitialInterval", ConfigValue::FromText("12.5")},
      {"RoomBtnFirstShow", ConfigValue::FromInt(3)},
      {"ConversionPlayTimes", ConfigValue::FromText("3,1, 2,x,,5")},
      {"ConversionInstTimes", ConfigValue::FromText(",;")},
      {"StageIdList", ConfigValue::FromText("7;6;5")},
      {"PushTextNumberList", ConfigValue::FromText("none")},
      {"PushTimeDecreasing", ConfigValue::FromInt(99)},
      {"IsGifAniActive", ConfigValue::FromText("FALSE")},
      {"IsPagingAniActive", ConfigValue::FromBool(true)},
  };
  Store* store = CreateStore();
  int calls = 0;
  bool ranWhileFetchedFlagSet = false;
  // The handler notes the flag at the moment it runs, because code in a handler may ask
  // IsAlreadyFetched and must get true.
  store->OnFetched.Add([&] {
    ++calls;
    ranWhileFetchedFlagSet = store->IsAlreadyFetched();
  });

  // Run up to the frame in which the activation completes.
  for (int i = 0; i < 60 && !store->IsAlreadyFetched(); ++i) Frame();
  ASSERT_TRUE(store->IsAlreadyFetched());
  EXPECT_EQ(fake->activateCalls, 1);
  EXPECT_EQ(calls, 0);  // posted, not run inside the activation's completion
  // The first apply ran over the defaults, the second after activation.
  EXPECT_EQ(log.Count("----RC ApplyValue-----"), 2);

  // 4.9 is cut to 4, which is also the built-in value; NegativeFirstShowTruncatesTowardZero uses a
  // result that differs from it.
  EXPECT_EQ(store->InterstitialFirstShow.Value, 4);
  EXPECT_EQ(store->InterstitialInterval.Value, 12.5f);
  EXPECT_EQ(store->RoomBtnFirstShow.Value, 3.0f);
  // The blank before 2 is trimmed, while "x" and the empty item are skipped; the order of the rest
  // is kept.
  EXPECT_EQ(store->ConversionPlayTimes.Value, (std::vector<int>{3, 1, 2, 5}));
  EXPECT_EQ(store->ConversionInstTimes.Value, (std::vector<int>{5, 10, 20, 30}));  // no numbers: kept
  EXPECT_EQ(store->StageIdList.Value, (std::vector<int>{7, 6, 5}));
  // "none" holds no number either, so the built-in list stays.
  EXPECT_EQ(store->PushTextNumberList.Value, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  // The remote 99 is ignored, as this setting is not taken from the service.
  EXPECT_EQ(store->PushTimeDecreasing.Value, 6);
  EXPECT_FALSE(store->IsGifAniActive.Value);
  EXPECT_TRUE(store->IsPagingAniActive.Value);

  // The posted call runs during this frame.
  Frame();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ranWhileFetchedFlagSet);

  // A handler added after the posted call ran is never called, and nothing runs twice.
  int lateCalls = 0;
  store->OnFetched.Add([&] { ++lateCalls; });
  FramesFor(2.0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(lateCalls, 0);
  // Two more seconds bring no further check or fetch: start-up happens once for a store.
  EXPECT_EQ(fake->checkAttempts, 1);
  EXPECT_EQ(fake->fetchExpiries.size(), 1u);
}

// -1.5 separates cutting from flooring, and -1 also differs from the built-in 4, so the fetched
// value must really have been applied.
TEST_F(RemoteConfigStoreTest, NegativeFirstShowTruncatesTowardZero) {
  fake->remote = {{"InterstitialFirstShow", ConfigValue::FromDouble(-1.5)}};
  Store* store = CreateStore();
  FramesFor(1.0);
  ASSERT_TRUE(store->IsAlreadyFetched());
  EXPECT_EQ(store->InterstitialFirstShow.Value, -1);
}

// Any outcome other than success ends the sequence after the first apply: no activation, no second
// apply, no flag and no handler call. Both outcomes share one fixture, so each pass has to clear
// up after itself.
TEST_F(RemoteConfigStoreTest, FailedFetchKeepsTheFirstValuesAndNeverCallsOnFetched) {
  for (FetchStatus outcome : {FetchStatus::Failure, FetchStatus::Pending}) {
    SCOPED_TRACE(std::string(FetchStatusName(outcome)));
    fake->fetchOutcome = outcome;
    // 0 differs from the built-in 4, so a value applied by mistake would show.
    fake->remote = {{"InterstitialFirstShow", ConfigValue::FromInt(0)}};
    Store* store = CreateStore();
    int calls = 0;
    store->OnFetched.Add([&] { ++calls; });
    FramesFor(2.0);
    EXPECT_FALSE(store->IsAlreadyFetched());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(fake->activateCalls, 0);
    EXPECT_EQ(store->InterstitialFirstShow.Value, 4);
    EXPECT_EQ(log.Count("----RC ApplyValue-----"), 1);
    // The store is removed, a frame runs, and then the static state and the log are cleared.
    // Without this the second pass would meet an existing instance, and its count of apply lines
    // would include those of the first pass.
    Destroy(&store->Owner());
    Frame();
    Store::ResetForTests();
    log.Sink().Clear();
  }
}

// A bad status that is returned is just logged: defaults are still set, and the fetch still goes
// through. A check that throws is handled differently, as the next test shows.
TEST_F(RemoteConfigStoreTest, UnavailableDependenciesAreLoggedAndTheStoreGoesOn) {
  fake->dependencyStatus = DependencyStatus::UnavailableUpdateRequired;
  fake->remote = {{"RoomBtnFirstShow", ConfigValue::FromInt(2)}};
  Store* store = CreateStore();
  FramesFor(1.0);
  EXPECT_TRUE(log.Contains("RemoteConfig: could not resolve all dependencies: UnavailableUpdateRequired"));
  EXPECT_EQ(fake->setDefaultsCalls, 1);
  EXPECT_TRUE(store->IsAlreadyFetched());
  EXPECT_EQ(store->RoomBtnFirstShow.Value, 2.0f);
}

TEST_F(RemoteConfigStoreTest, ThrowingDependencyCheckIsRetriedEverySixTenths) {
  fake->checkThrowsTimes = 2;
  Store* store = CreateStore();
  FramesFor(2.0);
  ASSERT_EQ(fake->checkAttempts, 3);
  EXPECT_NEAR(fake->checkTimes[0], 0.2, 1.0 / 60 + 1e-6);
  // The tolerance grows by one frame per attempt, because each wait can overrun by a frame and the
  // next one starts from that late point.
  EXPECT_NEAR(fake->checkTimes[1], 0.8, 2.0 / 60 + 1e-6);
  EXPECT_NEAR(fake->checkTimes[2], 1.4, 3.0 / 60 + 1e-6);
  EXPECT_EQ(log.Count("RemoteConfig: checking and fixing dependencies failed"), 2);
  EXPECT_TRUE(store->IsAlreadyFetched());
}

// With a handler, this same frame leaves a call queued for the next one. The loop therefore has to
// stop exactly when the flag turns true; a later frame would empty the queue and hide a needless
// post.
TEST_F(RemoteConfigStoreTest, OnFetchedWithoutHandlersPostsNothing) {
  Store* store = CreateStore();
  for (int i = 0; i < 120 && !store->IsAlreadyFetched(); ++i) Frame();
  ASSERT_TRUE(store->IsAlreadyFetched());
  EXPECT_FALSE(MainThread::HasPending());
}

// The scene builder creates a store on each load, so the second load makes a duplicate beside the
// survivor. The newcomer has to give way, since the first holds the fetched values and the
// handlers added to it.
TEST_F(RemoteConfigStoreTest, SecondStoreIsDestroyedAndTheFirstSurvivesASceneLoad) {
  engine.RegisterScene("GameScene", [](Engine& e) { e.CreateObject("RemoteConfig")->AddComponent<Store>(); });
  engine.LoadScene("GameScene");
  Frame();
  Store* first = Store::Instance();
  ASSERT_NE(first, nullptr);
  // Half a second takes the first store past its 0.2 s wait, so its one check has been made before
  // the second load.
  FramesFor(0.5);
  engine.LoadScene("GameScene");
  Frame(2);
  EXPECT_EQ(Store::Instance(), first);
  // Instance alone would not reveal a leftover duplicate; counting the active stores does.
  EXPECT_EQ(engine.FindAllActive<Store>().size(), 1u);
  EXPECT_EQ(fake->checkAttempts, 1);
}

// The store over the real desktop service: no network, a file URL, and values from an earlier run.
class RemoteConfigStoreDesktopTest : public test::EngineFixture {
 protected:
  // The same static state as in the fixture above needs clearing. No service is installed yet,
  // because each test chooses its own options with Install.
  RemoteConfigStoreDesktopTest() {
    Services::Reset();
    Store::ResetForTests();
  }
  ~RemoteConfigStoreDesktopTest() override {
    Services::Reset();
    Store::ResetForTests();
  }

  // Each call puts a new service object in place over the same data directory. Within one test
  // this plays the part of restarting the program: memory is fresh, files remain.
  void Install(const std::string& url, bool offline) {
    HttpRemoteConfigService::Options options;
    options.url = url;
    options.dataDir = dir.Path();
    options.offline = offline;
    Services::SetRemoteConfig(std::make_shared<HttpRemoteConfigService>(options));
  }

  // Steps frames, giving the service's worker threads real time, until pred holds (at most ~5 s).
  bool RunUntil(const std::function<bool()>& pred) {
    // Engine time moves a whole frame per turn while real time moves about a millisecond, so waits
    // counted in frames pass quickly and the worker threads still get time to finish.
    for (int i = 0; i < 5000 && !pred(); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more because the last step may have made it true just as the limit was reached.
    return pred();
  }

  // Shared by the service's stored data and the payload file, and kept for the whole test so that
  // later runs find what earlier ones stored.
  test::TempDir dir;
};

TEST_F(RemoteConfigStoreDesktopTest, OfflineRunKeepsBuiltInsThenLaterRunsSeeActivatedValues) {
  const auto payload = dir / "payload.json";
  {
    // The temporary stream is destroyed at the end of the statement, which writes out and closes
    // the file before the service reads it.
    std::ofstream(payload) << R"({"StageIdList":"3,2,1","InterstitialFirstShow":0,"IsPagingAniActive":true})";
  }
  // First install, offline: built-ins, nothing fetched.
  {
    // The file exists and its URL is given, so it is the offline option alone that keeps the fetch
    // from succeeding.
    Install("file://" + payload.string(), /*offline=*/true);
    Store* store = Create("RC1")->AddComponent<Store>();
    int calls = 0;
    store->OnFetched.Add([&] { ++calls; });
    ASSERT_TRUE(RunUntil([&] { return log.Count("----RC ApplyValue-----") == 1; }));
    // Leaves a second after the first apply, in which an unwanted fetch or handler call would
    // still show up.
    RunFor(1.0);
    EXPECT_FALSE(store->IsAlreadyFetched());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(store->StageIdList.Value, Store::BuiltInStageIdList());
    EXPECT_EQ(store->InterstitialFirstShow.Value, 4);
    // Ends this run: the store goes and the static state is cleared, so the next store is accepted
    // as the first.
    Destroy(&store->Owner());
    Step();
    Store::ResetForTests();
  }
  // Online: fetched from the file URL, activated and applied.
  {
    Install("file://" + payload.string(), /*offline=*/false);
    Store* store = Create("RC2")->AddComponent<Store>();
    int calls = 0;
    store->OnFetched.Add([&] { ++calls; });
    // The handler runs after the values are applied, so waiting for it is enough to check them.
    ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
    EXPECT_EQ(store->StageIdList.Value, (std::vector<int>{3, 2, 1}));
    // A fetched 0 is a real value and replaces the built-in 4; it is not treated as missing.
    EXPECT_EQ(store->InterstitialFirstShow.Value, 0);
    EXPECT_TRUE(store->IsPagingAniActive.Value);
    Destroy(&store->Owner());
    Step();
    Store::ResetForTests();
  }
  // Next run offline: the first apply already takes the values activated earlier.
  {
    // The wait below looks for exactly one apply line, and the earlier runs have already written
    // some.
    log.Sink().Clear();
    Install("", /*offline=*/true);
    Store* store = Create("RC3")->AddComponent<Store>();
    ASSERT_TRUE(RunUntil([&] { return log.Count("----RC ApplyValue-----") == 1; }));
    // The flag speaks of this run alone: the values are from the earlier activation, yet nothing
    // has been fetched now.
    EXPECT_FALSE(store->IsAlreadyFetched());
    EXPECT_EQ(store->StageIdList.Value, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(store->InterstitialFirstShow.Value, 0);
    EXPECT_TRUE(store->IsPagingAniActive.Value);
    // The payload never named this list, so the built-in one still stands.
    EXPECT_EQ(store->PushTextNumberList.Value, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  }
}

// 1e400 and -2e999 are well-formed JSON numbers but exceed what a double can hold, whose limit is
// near 1.8e308. Only those two entries are dropped, and the fetch still counts as successful.
TEST_F(RemoteConfigStoreDesktopTest, AnOutOfRangeNumberLeavesItsSettingAndTheRestApplies) {
  const auto payload = dir / "payload.json";
  {
    std::ofstream(payload) << R"({"InterstitialFirstShow": 1e400, "InterstitialInterval": -2e999,
                                  "StageIdList": "3,2,1", "RoomBtnFirstShow": 7})";
  }
  Install("file://" + payload.string(), /*offline=*/false);
  Store* store = Create("RC")->AddComponent<Store>();
  int calls = 0;
  store->OnFetched.Add([&] { ++calls; });
  ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
  EXPECT_TRUE(store->IsAlreadyFetched());
  EXPECT_EQ(store->StageIdList.Value, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(store->RoomBtnFirstShow.Value, 7.0f);
  // The spoilt entries keep their built-in values rather than an infinity or a failed fetch.
  EXPECT_EQ(store->InterstitialFirstShow.Value, 4);
  EXPECT_EQ(store->InterstitialInterval.Value, 30.0f);
  // One warning per dropped entry, so two here.
  EXPECT_EQ(log.Count("holds a number out of range; ignored"), 2);
  EXPECT_FALSE(log.Contains("not valid JSON"));
}

}  // namespace
}  // namespace dm
