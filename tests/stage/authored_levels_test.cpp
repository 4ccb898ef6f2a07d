// The authored stages as a fresh game meets them: the built-in id list played level by level.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "config/remote_config_data_store.h"
#include "scenes/game_scene.h"
#include "support/game_fixture.h"

namespace dm {
namespace {

class AuthoredLevelsTest : public test::GameFixture {};

// An id of the built-in list without a model would be played as some other stage (the authoring-order
// fallback), so a fresh game would meet one puzzle twice among its first levels.
TEST_F(AuthoredLevelsTest, TheFirstFortyLevelsOfAFreshGameAreFortyDifferentAuthoredStages) {
  StartAt(kGameSceneName);
  const std::vector<int> builtIn = RemoteConfigDataStore::BuiltInStageIdList();
  ASSERT_GE(builtIn.size(), 40u);
  EXPECT_EQ(RemoteConfigDataStore::Instance()->StageIdList.Value, builtIn) << "a fresh game plays the built-in list";
  std::set<int> shown;
  for (int level = 1; level <= 40; ++level) {
    const int id = Flow().GetStageIdFromLevel(level);
    EXPECT_EQ(id, builtIn[static_cast<size_t>(level - 1)]) << "level " << level << " shows another stage than its listed id";
    shown.insert(id);
  }
  EXPECT_EQ(shown.size(), 40u) << "some puzzle comes twice among the first forty levels";
}

}  // namespace
}  // namespace dm
