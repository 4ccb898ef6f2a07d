// The backend without a window: a framebuffer, events injected by scripts, PNG screenshots.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/viewport_layout.h"

namespace dm {

// The screen is width × height pixels (--size); the framebuffer is its 9:16 game area, laid out by
// the same rule as the window's, so a headless frame is the window's twin at any size. Screenshots
// show the whole screen, letterbox bars included.
class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(int width, int height);

  Framebuffer& GetFramebuffer() override { return _framebuffer; }
  void Present() override;
  bool IsHeadless() const override { return true; }

  const ViewportLayout& Layout() const { return _layout; }
  // The whole screen as the window would show it: the game's area with the bars around it.
  const Framebuffer& ScreenImage();

  // Queues an event for the next poll (script taps and strokes enter here, in order). A Resized
  // event gives the new screen size; it is delivered with the new game area's size.
  void Inject(const BackendEvent& event) { _queue.push_back(event); }
  // The next Present writes the screen image to each requested path.
  void RequestScreenshot(const std::string& path) { _screenshots.push_back(path); }
  // Paths written by the last Present that had requests; failures are logged and left out.
  const std::vector<std::string>& WrittenScreenshots() const { return _written; }

 protected:
  bool NextEvent(BackendEvent& event) override;

 private:
  ViewportLayout _layout;
  Framebuffer _framebuffer;
  std::unique_ptr<Framebuffer> _screen;  // only when there are bars
  Color _barsColor;                      // what _screen's bars show
  std::deque<BackendEvent> _queue;
  std::vector<std::string> _screenshots;
  std::vector<std::string> _written;
};

}  // namespace dm
