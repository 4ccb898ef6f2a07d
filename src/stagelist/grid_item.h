// One button of a list grid: a title, a lock mark and a check mark, and the list index it stands for.
#pragma once

#include <string>

#include "platform/object.h"
#include "platform/ui/button.h"

namespace dm {

class Text;

class GridItem : public Button {
 public:
  Ref<Text> _title;
  Ref<SceneObject> _check;
  Ref<SceneObject> _lock;
  int Index = 0;

  void SetTitle(const std::string& title);
  // A locked item shows its lock and takes no clicks.
  void SetLockState(bool isLocked);
  // The check mark stays as the item was built.
  void SetCheckState(bool isChecked);
  std::string TypeName() const override { return "GridItem"; }
};

}  // namespace dm
