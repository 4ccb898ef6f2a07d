// Headless backend: injected event queue, the window's letterbox rule, and screenshots at present time.
#include "platform/backend/headless_backend.h"

#include <cstring>

#include "platform/log.h"

namespace dm {

HeadlessBackend::HeadlessBackend(int width, int height)
    : _layout(ViewportLayout::ForScreen(width, height)),
      _framebuffer(_layout.framebufferWidth, _layout.framebufferHeight) {}

bool HeadlessBackend::NextEvent(BackendEvent& event) {
  if (_queue.empty()) return false;
  event = _queue.front();
  _queue.pop_front();
  if (event.kind == BackendEvent::Kind::Resized) {
    _layout = ViewportLayout::ForScreen(event.width, event.height);
    _framebuffer.Resize(_layout.framebufferWidth, _layout.framebufferHeight);
    event.width = _layout.framebufferWidth;
    event.height = _layout.framebufferHeight;
  }
  return true;
}

const Framebuffer& HeadlessBackend::ScreenImage() {
  if (!_layout.HasBars()) {
    _screen.reset();
    return _framebuffer;
  }
  const bool sized = _screen && _screen->Width() == _layout.drawableWidth && _screen->Height() == _layout.drawableHeight;
  if (!_screen) _screen = std::make_unique<Framebuffer>(_layout.drawableWidth, _layout.drawableHeight);
  // The game's rows never touch the bars, so they are painted again only when they change.
  if (!sized || !(_barsColor == LetterboxColor())) {
    _screen->Resize(_layout.drawableWidth, _layout.drawableHeight);
    _screen->Clear(LetterboxColor());
    _barsColor = LetterboxColor();
  }
  // The game's rows copied in place over the bars' background: what the window's present does.
  const std::size_t rowBytes = std::size_t(_layout.framebufferWidth) * 4;
  std::uint8_t* to = _screen->Data() + std::size_t(_layout.offsetY) * _screen->Stride() + std::size_t(_layout.offsetX) * 4;
  const std::uint8_t* from = _framebuffer.Data();
  for (int row = 0; row < _layout.framebufferHeight; ++row) {
    std::memcpy(to + std::size_t(row) * _screen->Stride(), from + std::size_t(row) * _framebuffer.Stride(), rowBytes);
  }
  _screen->MarkDirty();
  return *_screen;
}

void HeadlessBackend::Present() {
  if (_screenshots.empty()) return;
  _written.clear();
  const Framebuffer& image = ScreenImage();
  for (const std::string& path : _screenshots) {
    if (image.SavePng(path)) {
      Log::Info("Screenshot written: " + path);
      _written.push_back(path);
    }
  }
  _screenshots.clear();
}

}  // namespace dm
