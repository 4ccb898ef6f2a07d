// Headless backend: injected event queue and screenshots at present time.
#include "platform/backend/headless_backend.h"

#include "platform/log.h"

namespace dm {

HeadlessBackend::HeadlessBackend(int width, int height) : _framebuffer(width, height) {}

bool HeadlessBackend::NextEvent(BackendEvent& event) {
  if (_queue.empty()) return false;
  event = _queue.front();
  _queue.pop_front();
  if (event.kind == BackendEvent::Kind::Resized) _framebuffer.Resize(event.width, event.height);
  return true;
}

void HeadlessBackend::Present() {
  if (_screenshots.empty()) return;
  _written.clear();
  for (const std::string& path : _screenshots) {
    if (_framebuffer.SavePng(path)) {
      Log::Info("Screenshot written: " + path);
      _written.push_back(path);
    }
  }
  _screenshots.clear();
}

}  // namespace dm
