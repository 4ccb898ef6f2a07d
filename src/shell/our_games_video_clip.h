// The cross-promotion button: plays the looping clip of one of our other games, picked at random
// each time the button is created, shows that game's name and opens its store page when tapped.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "shell/our_game_video_data_set.h"

namespace dm {

class RawImage;
class Text;
class VideoPlayer;

class OurGamesVideoClip : public Component {
 public:
  // Set up by the scene. The player holds a clip of the size every entry's clip shares.
  Ref<VideoPlayer> _videoPlayer;
  std::vector<OurGameVideoDataSet> _ourGameDatas;
  Ref<RawImage> _rawImageForVideo;
  Ref<Text> _appName;
  int index = -1;  // the entry shown; -1 until chosen (or when there is nothing to show)

  // Returns a whole number in [0, count), each equally likely; by default a fresh random draw.
  std::function<int(int count)> pick;

  void Awake() override;
  // The tap handler: opens the store page of the entry shown.
  void OpenURL();

  // A uniformly random entry index, drawn from the system's random source.
  static int RandomIndex(int count);

 private:
  void CreateTargetTexture();
};

}  // namespace dm
