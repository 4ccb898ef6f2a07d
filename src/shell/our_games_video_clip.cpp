// The cross-promotion button's set-up and tap.
#include "shell/our_games_video_clip.h"

#include <random>
#include <string>

#include "platform/anim/video_player.h"
#include "platform/backend/url_opener.h"
#include "platform/log.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace dm {

int OurGamesVideoClip::RandomIndex(int count) {
  if (count <= 1) return 0;
  std::random_device device;
  std::mt19937 generator(device());
  return std::uniform_int_distribution<int>(0, count - 1)(generator);
}

void OurGamesVideoClip::Awake() {
  if (!_videoPlayer) {
    Log::Error("OurGamesVideoClip: no video player; the promoted game is not shown");
    return;
  }
  CreateTargetTexture();
  if (_ourGameDatas.empty()) {
    Log::Warning("OurGamesVideoClip: no promoted games; the button shows nothing and opens nothing");
    return;
  }
  const int count = static_cast<int>(_ourGameDatas.size());
  const int drawn = pick ? pick(count) : RandomIndex(count);
  // A picker is outside code: an index it gets wrong is taken modulo the count, never used as is.
  index = ((drawn % count) + count) % count;
  const OurGameVideoDataSet& chosen = _ourGameDatas[static_cast<size_t>(index)];
  _videoPlayer->clip = chosen.Clip;
  if (_appName) _appName->SetText(chosen.AppName);
}

void OurGamesVideoClip::CreateTargetTexture() {
  _videoPlayer->targetTexture.reset();
  int width = _videoPlayer->Width();
  int height = _videoPlayer->Height();
  if (width <= 0 || height <= 0) {
    // The clips share one size; without a clip on the player, the first entry's stands for it.
    const VideoClip* first = _ourGameDatas.empty() ? nullptr : _ourGameDatas.front().Clip.get();
    width = first ? first->width : 0;
    height = first ? first->height : 0;
    Log::Warning("OurGamesVideoClip: the video player has no clip; the picture is sized from the first game's clip");
  }
  if (width <= 0 || height <= 0) {
    width = height = 1;
    Log::Warning("OurGamesVideoClip: no clip has a size; the picture is one pixel");
  }
  auto target = std::make_shared<RenderTexture>(width, height);
  if (_rawImageForVideo) _rawImageForVideo->SetRenderTexture(target);
  _videoPlayer->targetTexture = std::move(target);
}

void OurGamesVideoClip::OpenURL() {
  if (index < 0 || index >= static_cast<int>(_ourGameDatas.size())) return;
  UrlOpener::Open(_ourGameDatas[static_cast<size_t>(index)].URL());
}

}  // namespace dm
