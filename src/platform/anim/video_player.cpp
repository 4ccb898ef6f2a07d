// Frame-sequence clips and their playback into render textures.
#include "platform/anim/video_player.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/log.h"
#include "platform/render/render_context.h"
#include "platform/render/screen_capture.h"

namespace dm {

// Loads or paints a clip's frames up front, so that playback only has to pick one by time and draw
// it into the target texture. Play and Stop just change state; Animate turns the accumulated time
// into a frame index, and ShowFrame draws it unless the same frame, clip and target were drawn
// last. Animate draws even while not playing, so a stopped clip goes back to showing its first
// frame.
std::shared_ptr<VideoClip> VideoClip::FromFolder(const std::string& folder, float frameRate) {
  auto clip = std::make_shared<VideoClip>();
  clip->name = std::filesystem::path(folder).filename().string();
  clip->frameRate = frameRate;
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".png" || ext == ".svg")) files.push_back(entry.path().string());
  }
  // Directory order is unspecified. The sort compares text, so 10.png comes before 2.png unless
  // the numbers are zero-padded.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    Log::Error("video clip has no frames: " + folder);
    return clip;
  }
  for (const auto& f : files) clip->frames.push_back(Sprite::FromFile(f));
  const Vector2 size = clip->frames.front().SourceSize();
  clip->width = static_cast<int>(size.x);
  clip->height = static_cast<int>(size.y);
  return clip;
}

std::shared_ptr<VideoClip> VideoClip::Generate(int width, int height, int frameCount, float frameRate,
                                               const std::function<void(RenderContext&, int, int)>& paint,
                                               std::string name) {
  auto clip = std::make_shared<VideoClip>();
  clip->name = std::move(name);
  clip->width = std::max(1, width);
  clip->height = std::max(1, height);
  clip->frameRate = frameRate;
  Framebuffer canvas(clip->width, clip->height);
  for (int i = 0; i < frameCount; ++i) {
    // One canvas serves every frame, so without this a picture would keep what the one before it
    // painted.
    canvas.Clear(Color::Clear());
    {
      RenderContext rc(canvas);
      paint(rc, i, frameCount);
    }
    clip->frames.push_back(Sprite::FromTexture(ScreenCapture::Capture(canvas)));
  }
  return clip;
}

void VideoPlayer::Start() {
  if (playOnAwake) Play();
}

void VideoPlayer::Play() { _playing = true; }

void VideoPlayer::Stop() {
  _playing = false;
  _time = 0;
  // No frame has index -1, so the next Animate draws frame 0 even if it was already shown.
  _frame = -1;
}

void VideoPlayer::Animate(float deltaTime) {
  if (!clip || clip->frames.empty() || !targetTexture) return;
  if (_playing) _time += static_cast<double>(deltaTime) * playbackSpeed;
  const int count = static_cast<int>(clip->frames.size());
  // With 24 frames at 12 per second, 2.1 s gives 25: frame 1 when looping, otherwise the last one,
  // 23.
  int frame = static_cast<int>(std::floor(_time * clip->frameRate));
  if (frame >= count) {
    if (isLooping) {
      frame %= count;
    } else {
      frame = count - 1;
      _playing = false;
    }
  }
  // A negative playbackSpeed can take the time below zero; the picture then stays on frame 0.
  ShowFrame(std::max(0, frame));
}

void VideoPlayer::ShowFrame(int frame) {
  if (frame == _frame && _shownClip == clip.get() && _shownTarget == targetTexture.get()) return;
  _frame = frame;
  _shownClip = clip.get();
  _shownTarget = targetTexture.get();
  targetTexture->Clear(Color::Clear());
  RenderContext rc(*targetTexture);
  rc.DrawSprite(clip->frames[static_cast<size_t>(frame)],
                {0, 0, static_cast<float>(targetTexture->Width()), static_cast<float>(targetTexture->Height())});
}

}  // namespace dm
