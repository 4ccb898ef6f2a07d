// Swaps a caption picture for its Japanese version on devices set to Japanese.
#pragma once

#include "platform/component.h"
#include "platform/render/sprite.h"

namespace dm {

class Image;

class TelopLocalization : public Component {
 public:
  Ref<Image> _telop;
  Sprite _jpSprite;

  void Start() override;
};

}  // namespace dm
