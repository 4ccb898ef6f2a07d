// The analytics senders write exactly the prescribed events, in order, to the three services' files.
#include <gtest/gtest.h>

#include <fstream>

#include "analytics/analytics_event_sender.h"
#include "analytics/analytics_initializer.h"
#include "analytics/attribution_manager.h"
#include "analytics/progression_event_sender.h"
#include "config/remote_config_data_store.h"
#include "platform/services/services.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

using Lines = std::vector<std::string>;

// Drives the analytics senders and compares, line for line, what they write to the event,
// progression and attribution files. The constructor puts file-backed services with a fixed clock
// into the global Services before it creates the components on the engine, and one Step runs their
// start. The tests then call the senders directly, read a file back with Read and set it against
// lines built by Line, LevelEnd and Progression. Because the services and singletons are global,
// they are reset both before and after every test.
constexpr const char* kKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

class AnalyticsSendersTest : public test::EngineFixture {
 protected:
  AnalyticsSendersTest() {
    Services::Reset();
    ResetSingletons();
    // A fixed time makes the written lines predictable; the half second shows that fractions reach
    // the file too.
    const AnalyticsClock clock = [] { return 1700000000.5; };
    Services::SetSettings(Settings(nlohmann::json{{"attribution_api_key", kKey}}));
    Services::SetEventAnalytics(std::make_shared<JsonlEventAnalytics>(dir.Path(), clock));
    Services::SetProgressionAnalytics(std::make_shared<JsonlProgressionAnalytics>(dir.Path(), clock));
    attribution = std::make_shared<JsonlAttributionProvider>(dir.Path(), clock);
    Services::SetAttribution(attribution);

    SceneObject* managers = Create("Managers");
    store = managers->AddComponent<RemoteConfigDataStore>();
    events = managers->AddComponent<AnalyticsEventSender>();
    // This sender lives on its own object, apart from Managers, which matters to the survivor
    // test: that mark is asked for per object.
    progression = Create("SceneAnalytics")->AddComponent<ProgressionEventSender>();
    attributionManager = managers->AddComponent<AttributionManager>();
    managers->AddComponent<AnalyticsInitializer>();
    Step();  // Start: the progression service is initialised
  }
  ~AnalyticsSendersTest() override {
    Services::Reset();
    ResetSingletons();
  }

  // Clears the singletons' static state, which outlives the engine objects of one test and would
  // otherwise reach the next.
  static void ResetSingletons() {
    RemoteConfigDataStore::ResetForTests();
    AnalyticsEventSender::ResetForTests();
    ProgressionEventSender::ResetForTests();
    AttributionManager::ResetForTests();
  }

  // The stage flow's call order at a cleared stage.
  void ClearStage(int level, const std::string& stageName, int stageId) {
    events->PostLevelEnd(level, stageName, stageId);
    progression->PostLevelEnd(level, stageName, stageId);
  }

  // Gives the lines without their newlines. A file that does not exist reads as an empty list, so
  // an expected line then fails the comparison instead of stopping the test.
  Lines Read(const char* file) const {
    std::ifstream in(dir / "analytics" / file);
    Lines lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Whole lines are compared as text, so the key order t, event, params and the absence of spaces
  // are part of what is checked.
  static std::string Line(const std::string& event, const std::string& params = "{}") {
    return R"({"t":1700000000.5,"event":")" + event + R"(","params":)" + params + "}";
  }
  // Level and stage id are written as JSON strings, not numbers: LevelEnd(200, 190, "Stage190")
  // has "level":"200" and "stage_id":"190".
  static std::string LevelEnd(int level, int stageId, const std::string& name) {
    return Line("level_end", R"({"level":")" + std::to_string(level) + R"(","stage_id":")" +
                                 std::to_string(stageId) + R"(","stage_name":")" + name + R"("})");
  }
  static std::string Progression(const std::string& first, const std::string& second) {
    return Line("progression",
                R"({"status":"complete","progression01":")" + first + R"(","progression02":")" + second + R"("})");
  }

  test::TempDir dir;
  std::shared_ptr<JsonlAttributionProvider> attribution;
  RemoteConfigDataStore* store = nullptr;
  AnalyticsEventSender* events = nullptr;
  ProgressionEventSender* progression = nullptr;
  AttributionManager* attributionManager = nullptr;
};

TEST_F(AnalyticsSendersTest, LevelEndsAtFiveSixTwoHundredAndTwoHundredOne) {
  ClearStage(5, "Stage005", 5);
  ClearStage(6, "Stage006", 6);
  // Level 200 has stage id 190 here, so the Reach_200 event below must have come from the level
  // number and not the id.
  ClearStage(200, "Stage190", 190);
  ClearStage(201, "Stage191", 191);

  // Of these levels just 5 is among the default conversion levels, so it gets an extra level_5
  // line; 6, 200 and 201 get level_end alone.
  EXPECT_EQ(Read("events.jsonl"), (Lines{
                                      LevelEnd(5, 5, "Stage005"),
                                      Line("level_5"),
                                      LevelEnd(6, 6, "Stage006"),
                                      LevelEnd(200, 190, "Stage190"),
                                      LevelEnd(201, 191, "Stage191"),
                                  }));
  EXPECT_EQ(Read("progression.jsonl"), (Lines{
                                           Line("initialize"),
                                           Progression("Level_0005", "Level_Progress"),
                                           Progression("Id_005", "Stage_Id_Progress"),
                                           Progression("Level_0006", "Level_Progress"),
                                           Progression("Id_006", "Stage_Id_Progress"),
                                           Progression("Level_0200", "Level_Progress"),
                                           Progression("Id_190", "Stage_Id_Progress"),
                                           Progression("Level_0201", "Level_Progress"),
                                           Progression("Id_191", "Stage_Id_Progress"),
                                       }));
  EXPECT_EQ(Read("attribution.jsonl"),
            (Lines{Line("custom_event", R"({"instance":1,"name":"Reach_200"})")}));

  // The log line comes once from each sender, brace left open.
  EXPECT_EQ(log.Count("level_end: {level: 5, stage_id: 5, stage_name: Stage005"), 2);
  EXPECT_TRUE(log.Sink().ContainsExactly("level_end: {level: 201, stage_id: 191, stage_name: Stage191"));
}

TEST_F(AnalyticsSendersTest, ConversionEventsFollowTheCurrentRemoteList) {
  // Replaces the list after the senders have started, so they must read it at the time of the
  // call: level 5 now posts no extra event, while 6 and 201 do.
  store->ConversionPlayTimes.Value = {6, 201};
  ClearStage(5, "S", 1);
  ClearStage(6, "S", 1);
  ClearStage(200, "S", 1);  // the milestone goes out whatever the list holds
  ClearStage(201, "S", 1);
  EXPECT_EQ(Read("events.jsonl"), (Lines{
                                      LevelEnd(5, 1, "S"),
                                      LevelEnd(6, 1, "S"),
                                      Line("level_6"),
                                      LevelEnd(200, 1, "S"),
                                      LevelEnd(201, 1, "S"),
                                      Line("level_201"),
                                  }));
  // One line in all, for level 200; being in the conversion list does not send 201 to attribution.
  EXPECT_EQ(Read("attribution.jsonl").size(), 1u);
}

TEST_F(AnalyticsSendersTest, ProgressionTextsArePaddedButNeverCut) {
  ClearStage(7, "Stage042", 42);
  ClearStage(12345, "Stage1234", 1234);
  const Lines lines = Read("progression.jsonl");
  ASSERT_EQ(lines.size(), 5u);
  // Four digits for levels and three for ids are minimum widths: 7 becomes 0007 and 42 becomes
  // 042, while 12345 and 1234 pass through whole.
  EXPECT_EQ(lines[1], Progression("Level_0007", "Level_Progress"));
  EXPECT_EQ(lines[2], Progression("Id_042", "Stage_Id_Progress"));
  EXPECT_EQ(lines[3], Progression("Level_12345", "Level_Progress"));
  EXPECT_EQ(lines[4], Progression("Id_1234", "Stage_Id_Progress"));
  // The width counts digits and leaves out the sign, so -7 at width 3 is four characters long.
  EXPECT_EQ(ProgressionEventSender::PadNumber(-7, 3), "-007");
}

TEST_F(AnalyticsSendersTest, InterstitialShownAfterTheThirdClose) {
  events->PostEventOnINSTShownIfNeed(3);
  progression->PostEventOnINSTShownIfNeed(3);
  EXPECT_EQ(Read("events.jsonl"), (Lines{Line("inst_times_3"), Line("inst_shown")}));
  EXPECT_EQ(Read("progression.jsonl"),
            (Lines{Line("initialize"),
                   Line("ad", R"({"action":"show","ad_type":"interstitial","network":"dmsim","placement":"","duration":30})")}));
}

TEST_F(AnalyticsSendersTest, ReturnFromPushUpToTenAndTheOtherEvents) {
  events->PostEventOnReturnFromPush(10);
  // Ten is the last count that is reported; 11 writes nothing.
  events->PostEventOnReturnFromPush(11);
  events->PostEventOnRWDShownIfNeed(2);
  events->PostEventOnPenSkinRWD();
  events->PostEventOnBuyRoomItem(4);
  EXPECT_EQ(Read("events.jsonl"), (Lines{
                                      Line("from_push_10"),
                                      Line("rwd_times_2"),
                                      Line("rwd_shown"),
                                      Line("pen_skin_rwd_shown"),
                                      Line("buy_room_item_4"),
                                  }));
}

TEST_F(AnalyticsSendersTest, AttributionConnectsOnResumeOnlyWithTheSameInstance) {
  attributionManager->AttributionConnect();
  engine.SendApplicationPause(true);
  engine.SendApplicationPause(false);
  // The direct call gives one line and the resume the other; pausing gives none, and neither did
  // the start-up in the constructor.
  EXPECT_EQ(Read("attribution.jsonl"), (Lines{Line("connect", R"({"instance":1})"), Line("connect", R"({"instance":1})")}));
  EXPECT_EQ(&attribution->GetInstance(kKey), &attribution->GetInstance(kKey));
  // The key must not turn up in the file or the log, which is why the lines name an instance by
  // number.
  for (const auto& line : Read("attribution.jsonl")) EXPECT_EQ(line.find(kKey), std::string::npos);
  EXPECT_FALSE(log.Contains(kKey));
}

TEST_F(AnalyticsSendersTest, SurvivingManagersMarkTheirObjects) {
  EXPECT_TRUE(engine.IsSurvivor(&events->Owner()));
  EXPECT_TRUE(engine.IsSurvivor(&attributionManager->Owner()));
  EXPECT_FALSE(engine.IsSurvivor(&progression->Owner()));
}

TEST_F(AnalyticsSendersTest, WithoutAStoreTheBuiltInMilestonesStillCount) {
  // Both steps matter: the component is destroyed, and the singleton is reset so that a lookup
  // does not return the old pointer.
  Destroy(store);
  RemoteConfigDataStore::ResetForTests();
  // 10 is a built-in conversion level, so level_10 still follows level_end without a remote list.
  events->PostLevelEnd(10, "S", 1);
  EXPECT_EQ(Read("events.jsonl"), (Lines{LevelEnd(10, 1, "S"), Line("level_10")}));
  EXPECT_TRUE(log.Contains("RemoteConfigDataStoreis nothing"));
}

}  // namespace
}  // namespace dm
