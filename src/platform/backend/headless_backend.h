// The backend without a window: a framebuffer, events injected by scripts, PNG screenshots.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace dm {

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(int width, int height);

  Framebuffer& GetFramebuffer() override { return _framebuffer; }
  void Present() override;
  bool IsHeadless() const override { return true; }

  // Queues an event for the next poll (script taps and strokes enter here, in order).
  void Inject(const BackendEvent& event) { _queue.push_back(event); }
  // The next Present writes the framebuffer to each requested path.
  void RequestScreenshot(const std::string& path) { _screenshots.push_back(path); }
  // Paths written by the last Present that had requests; failures are logged and left out.
  const std::vector<std::string>& WrittenScreenshots() const { return _written; }

 protected:
  bool NextEvent(BackendEvent& event) override;

 private:
  Framebuffer _framebuffer;
  std::deque<BackendEvent> _queue;
  std::vector<std::string> _screenshots;
  std::vector<std::string> _written;
};

}  // namespace dm
