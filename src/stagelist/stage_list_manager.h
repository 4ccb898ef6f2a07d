// The stage list overlay: a grid of "Day N" buttons, one per level, locked beyond the next level
// to play. A tap on an unlocked one closes the overlay and publishes the level's list index.
#pragma once

#include "platform/component.h"
#include "platform/reactive.h"
#include "stagelist/infinite_vertical_grid_scroll.h"

namespace dm {

class Button;

class StageListManager : public Component {
 public:
  Ref<InfiniteVerticalGridScroll> _stageList;
  Ref<SceneObject> _stageBg;
  Ref<Button> _stageListOpenBtn;
  Ref<Button> _stageListCloseBtn;

  // The list index (level − 1) of every picked level, published after the overlay has closed.
  Observable<int> OnClickOne() const { return _clickOneSbj.AsObservable(); }

  void Start() override;
  void SetActive(bool isActive);
  void _SetView(int index, RectTransform* item);
  void _ChangeState(RectTransform* item);
  // Copies the number of stages into the grid, one frame later.
  Routine SetMaxCount();

  // The stored cleared level as the lock rule reads it: one the game cannot have written counts as none.
  static int ClearedLevelForLocks();
  std::string TypeName() const override { return "StageListManager"; }

 private:
  void ApplyState(GridItem& item) const;

  Subject<int> _clickOneSbj;
};

}  // namespace dm
