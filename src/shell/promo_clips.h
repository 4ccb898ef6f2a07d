// The promotional clips of our other games, drawn once at start: short looping animations, one
// style per game ("ripples", "maze", "kites"), all of one shared size.
#pragma once

#include <memory>
#include <string>

#include "platform/anim/video_player.h"

namespace dm {

inline constexpr int kPromoClipSize = 200;  // pixels, both sides: the size every clip shares
inline constexpr int kPromoClipFrames = 20;
inline constexpr float kPromoClipFrameRate = 10;

// The clip of `style`; an unknown style gets a plain pulsing clip and a warning line.
std::shared_ptr<VideoClip> MakePromoClip(const std::string& style);

}  // namespace dm
