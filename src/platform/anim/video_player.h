// Looping "video" clips made of frame sequences, played into a render texture that a RawImage shows.
//
//   auto clip = VideoClip::FromFolder(assetDir + "/clips/promo", 12);   // 000.png, 001.svg, …
//   auto clip = VideoClip::Generate(320, 180, 24, 12, paintFrame);       // frames drawn once
//   player->clip = clip;
//   auto target = std::make_shared<RenderTexture>(player->Width(), player->Height());
//   player->targetTexture = target; rawImage->SetRenderTexture(target);
// Frames are pictures rasterised once at the clip's size; playing a frame only copies pixels.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/anim/animated.h"
#include "platform/ui/raw_image.h"

namespace dm {

class RenderContext;

class VideoClip {
 public:
  std::string name;
  int width = 0;
  int height = 0;
  float frameRate = 12;
  std::vector<Sprite> frames;

  float Length() const { return frameRate > 0 ? static_cast<float>(frames.size()) / frameRate : 0.0f; }
  // Every .png and .svg file of a folder, in name order. Logs and returns an empty clip (no frames)
  // when the folder has none; width and height come from the first frame.
  static std::shared_ptr<VideoClip> FromFolder(const std::string& folder, float frameRate);
  // `paint(rc, frame, count)` draws each frame once into a width × height picture.
  static std::shared_ptr<VideoClip> Generate(int width, int height, int frameCount, float frameRate,
                                             const std::function<void(RenderContext&, int, int)>& paint,
                                             std::string name = "generated");
};

class VideoPlayer : public AnimatedComponent {
 public:
  std::shared_ptr<VideoClip> clip;
  std::shared_ptr<RenderTexture> targetTexture;
  bool isLooping = true;
  bool playOnAwake = true;
  float playbackSpeed = 1;

  // The clip's size in pixels (0 without a clip).
  int Width() const { return clip ? clip->width : 0; }
  int Height() const { return clip ? clip->height : 0; }

  void Play();
  void Pause() { _playing = false; }
  void Stop();
  bool IsPlaying() const { return _playing; }
  double Time() const { return _time; }
  int Frame() const { return _frame; }

  void Start() override;
  void Animate(float deltaTime) override;

 private:
  void ShowFrame(int frame);

  double _time = 0;
  int _frame = -1;
  bool _playing = false;
  const VideoClip* _shownClip = nullptr;
  const RenderTexture* _shownTarget = nullptr;
};

}  // namespace dm
