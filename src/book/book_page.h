// One page slot of the page-curl book: the page's placement and the image showing its picture.
#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/render/sprite.h"

namespace dm {

class Image;

// The direction of a turn. Only RightToLeft is ever started; the mirrored turn is named only.
enum class FlipModeInfinity : std::int32_t { RightToLeft = 0, LeftToRight = 1 };

class BookPage : public Component {
 public:
  Ref<SceneObject> Page;  // the object whose rect transform the book moves and re-pivots
  Ref<dm::Image> Image;
};

// A page's picture as authored content; nothing reads it at run time.
struct BookPageModel {
  Sprite MainImage;
};

}  // namespace dm
