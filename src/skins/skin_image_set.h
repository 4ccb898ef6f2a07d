// One pen skin: its id and its three pictures (on the pen, on the collection screen, on the get panel).
#pragma once

#include "platform/render/sprite.h"

namespace dm {

struct SkinImageSet {
  int Id = 0;
  Sprite Applyed;         // on the pen cursor and on the collection button while selected
  Sprite CollectionIcon;  // the skin's tile on the collection screen
  Sprite GiftPageSprite;  // the get panel's picture when the skin is won as a present
};

}  // namespace dm
