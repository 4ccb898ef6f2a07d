// Filling, locking and opening the stage list, and its size from the remote stage order.
#include "stagelist/stage_list_manager.h"

#include <climits>
#include <string>

#include "config/remote_config_data_store.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "stage/stage_manager.h"
#include "state/cleared_stage_level.h"

namespace dm {

// Fills the grid's items with a day title and check and lock marks, and turns a tap on one into a
// published index. Start hooks up item creation, the two buttons and the config store. Titles are
// set when an item appears, while marks are worked out again from the stored cleared level
// whenever the list opens. The item count follows the remote stage list, through a routine started
// here and again after a fetch.
int StageListManager::ClearedLevelForLocks() {
  const int cleared = ClearedStageLevel::Value();
  // The stage flow plays level 1 for such a value, so only Day 1 is open here too.
  if (cleared < 0 || cleared > StageManager::MAX_LEVEL) return 0;
  return cleared;
}

void StageListManager::Start() {
  StartRoutine(SetMaxCount());
  const Ref<StageListManager> self(this);
  InfiniteVerticalGridScroll* grid = _stageList.Get();
  if (grid) {
    grid->OnCreatedNewItem.Add([self](int index, RectTransform* item) {
      if (StageListManager* live = self.Get()) live->_SetView(index, item);
    });
    // Items that already exist did not pass through the callback above, so they are set up here,
    // with their position as index.
    const auto items = grid->CurrentItems();
    for (size_t i = 0; i < items.size(); ++i) _SetView(static_cast<int>(i), items[i]);
  } else {
    Log::Error("StageListManager: no stage grid");
  }
  if (_stageListOpenBtn) {
    // AddTo ties the subscription to the owner object, so a plain this is enough here.
    _stageListOpenBtn->OnClickAsObservable().Subscribe([this] { SetActive(true); }).AddTo(&Owner());
  }
  if (_stageListCloseBtn) {
    _stageListCloseBtn->OnClickAsObservable().Subscribe([this] { SetActive(false); }).AddTo(&Owner());
  }
  if (RemoteConfigDataStore* config = RemoteConfigDataStore::Instance()) {
    // The store outlives this screen; a fetch after it is gone finds no one to resize.
    config->OnFetched.Add([self] {
      if (StageListManager* live = self.Get()) live->StartRoutine(live->SetMaxCount());
    });
  }
}

Routine StageListManager::SetMaxCount() {
  co_await NextFrame{};
  // Looked up after the wait, so a grid destroyed during that frame reads as null.
  InfiniteVerticalGridScroll* grid = _stageList.Get();
  RemoteConfigDataStore* config = RemoteConfigDataStore::Instance();
  if (!grid || !config) co_return;
  const size_t count = config->StageIdList.Value.size();
  grid->MaxCount = count > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
  Log::Info("_stageList.MaxCount: " + std::to_string(grid->MaxCount));
}

void StageListManager::SetActive(bool isActive) {
  if (SceneObject* bg = _stageBg.Get()) bg->SetActive(isActive);
  InfiniteVerticalGridScroll* grid = _stageList.Get();
  if (!grid) return;
  grid->Owner().SetActive(isActive);
  if (!isActive) return;
  for (RectTransform* item : grid->CurrentItems()) _ChangeState(item);
}

void StageListManager::_SetView(int index, RectTransform* item) {
  GridItem* gridItem = item ? item->Owner().GetComponent<GridItem>() : nullptr;
  if (!gridItem) return;
  gridItem->Index = index;
  // Widened before adding 1, so even INT_MAX cannot overflow.
  gridItem->SetTitle("Day " + std::to_string(static_cast<long long>(index) + 1));
  ApplyState(*gridItem);
  const Ref<StageListManager> self(this);
  gridItem->onClick.AddListener([self, index] {
    StageListManager* live = self.Get();
    if (!live) return;
    live->SetActive(false);
    live->_clickOneSbj.OnNext(index);
  });
}

// Refreshes the marks only; going through _SetView again would add another click listener.
void StageListManager::_ChangeState(RectTransform* item) {
  GridItem* gridItem = item ? item->Owner().GetComponent<GridItem>() : nullptr;
  if (gridItem) ApplyState(*gridItem);
}

void StageListManager::ApplyState(GridItem& item) const {
  const int cleared = ClearedLevelForLocks();
  // With 3 levels cleared, indexes 0 to 2 are checked, index 3 (Day 4) is open and unchecked, and
  // index 4 onwards is locked.
  item.SetCheckState(item.Index < cleared);
  item.SetLockState(item.Index > cleared);
}

}  // namespace dm
