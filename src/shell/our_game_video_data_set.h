// One promoted game as the cross-promotion button shows it: its clip, its name and its store pages.
#pragma once

#include <memory>
#include <string>

#include "platform/anim/video_player.h"

namespace dm {

struct OurGameVideoDataSet {
  std::shared_ptr<VideoClip> Clip;
  std::string AppName;
  std::string URL_Android;  // store page on the Android store
  std::string URL_iOS;      // carried with the entry; the button opens the Android page

  const std::string& URL() const { return URL_Android; }
};

}  // namespace dm
