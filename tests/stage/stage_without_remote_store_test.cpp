// The stage flow in a scene that runs no remote config store (or before one is there): its reads of
// the remote settings take the built-in values instead of reaching through a missing instance.
#include <gtest/gtest.h>

#include "config/remote_config_data_store.h"
#include "stage/stage_manager.h"
#include "support/engine_fixture.h"

namespace dm::test {
namespace {

class StageWithoutRemoteStoreTest : public EngineFixture {};

TEST_F(StageWithoutRemoteStoreTest, LevelsMapToStagesByTheBuiltInOrderWithNoStoreInTheScene) {
  auto* flow = Create("StageManager")->AddComponent<StageManager>();
  for (const int id : {7, 3, 9}) {
    ImageSetModel model;
    model.Id = id;
    flow->_imageSetModels.push_back(model);
  }
  ASSERT_EQ(RemoteConfigDataStore::Instance(), nullptr);
  struct Case {
    int level;
    int stageId;
  };
  // Not started, the flow knows no stage by id yet, so the level picks from its models in order.
  for (const Case& c : {Case{1, 7}, Case{2, 3}, Case{3, 9}, Case{4, 7}, Case{0, 9}}) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(flow->GetStageIdFromLevel(c.level), c.stageId);
  }
  EXPECT_TRUE(log.Contains("idList: " + std::to_string(RemoteConfigDataStore::BuiltInStageIdList().size())))
      << "the built-in order was not the one read";
}

}  // namespace
}  // namespace dm::test
