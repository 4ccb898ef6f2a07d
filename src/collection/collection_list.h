// Opens and closes the collection screen: the open button shows the panel and the close button,
// the close button hides both.
#pragma once

#include "platform/component.h"

namespace dm {

class Button;

class CollectionList : public Component {
 public:
  // Set up by the scene.
  Ref<Button> closeBtn;
  Ref<Button> openBtn;
  Ref<SceneObject> collectionPanel;

  void Start() override;

  Button* OpenBtn() const { return openBtn.Get(); }
  // The two buttons' actions, also run by the back input.
  void Open();
  void Close();
  bool IsOpen() const;

  std::string TypeName() const override { return "CollectionList"; }
};

}  // namespace dm
