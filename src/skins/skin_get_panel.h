// The small panel that announces a pen skin won as a present; its get button closes it.
#pragma once

#include "platform/component.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace dm {

class SkinGetPanel : public Component {
 public:
  // Set up by the scene.
  Ref<Button> _getBtn;
  Ref<Image> _skinImage;

  void Start() override;
  // Shows `sprite` (the won skin's gift picture) on the panel.
  void SetSkinImage(const Sprite& sprite);
};

}  // namespace dm
