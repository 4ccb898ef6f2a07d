// The stage captions above the picture card share one size, so that a long caption reads like a short one.
#pragma once

#include "platform/math.h"

namespace dm {

// The caption's line, canvas units: it spans the card's width between the day label and the card.
inline constexpr Vector2 kStageCaptionBox{980, 130};
inline constexpr Vector2 kStageCaptionPosition{540, 1640};
// Every authored caption fits the line at this size; a caption written too long still shrinks to
// stay readable (and the caption test names it).
inline constexpr float kStageCaptionFontSize = 54;
inline constexpr float kStageCaptionMinFontSize = 36;

}  // namespace dm
