// The desktop window: an SDL2 window showing the game's 9:16 framebuffer letterboxed.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/frame_damage.h"
#include "platform/backend/sdl_event_translator.h"
#include "platform/backend/termination_request.h"
#include "platform/backend/viewport_layout.h"

struct SDL_Window;
struct SDL_Surface;

namespace dm {

struct WindowOptions {
  int width = 540;    // initial window size in points
  int height = 960;
  std::string title = "Doodlemere";
};

// The framebuffer is the game's 9:16 area of the window (ViewportLayout::ForScreen, the headless
// backend's rule too), in real pixels on HiDPI screens; the bars take LetterboxColor(). Pointer
// positions are framebuffer pixels. SIGTERM and SIGINT arrive as one Quit event, like the close
// button. The system arrow is hidden only over the game's area while the game draws its own cursor.
// Frames go to the display through SDL's window surface (shared memory on X11), and only the parts
// that changed since the last present: an unchanged frame costs one comparison and no display work.
// There is no vsync on this path; the main loop paces the frames (FramePacer).
class SdlWindowBackend : public Backend {
 public:
  // Null, after an error line, when SDL or the window cannot be set up.
  static std::unique_ptr<SdlWindowBackend> Create(const WindowOptions& options);
  ~SdlWindowBackend() override;

  Framebuffer& GetFramebuffer() override { return *_framebuffer; }
  void Present() override;
  bool IsHeadless() const override { return false; }
  void SetSystemCursorVisible(bool visible) override;
  void SetLetterboxColor(const Color& color) override;

  const ViewportLayout& Layout() const { return _translator.Layout(); }
  SDL_Window* Window() const { return _window; }

 protected:
  bool NextEvent(BackendEvent& event) override;

 private:
  SdlWindowBackend() = default;
  bool Init(const WindowOptions& options);
  // Re-reads the window's sizes; true when the framebuffer size changed.
  bool UpdateLayout();
  // The window surface to present into, repainted whole (bars and game) when it is new or its bars
  // are stale; null when SDL has none to give or its size is not yet the layout's.
  SDL_Surface* PreparedSurface();
  // Copies the framebuffer's rectangle `r` into the surface at the game's offset.
  void CopyToSurface(SDL_Surface* surface, const PixelRect& r) const;
  // Shows or hides SDL's cursor for the current request and a pointer at `pointer`.
  void ApplySystemCursor(Vector2 pointer);

  WindowOptions _options;
  SDL_Window* _window = nullptr;
  SDL_Surface* _surface = nullptr;  // SDL's, valid until the window's size changes
  std::unique_ptr<Framebuffer> _framebuffer;
  FrameDamage _damage;
  bool _repaintSurface = true;  // the bars and the whole game are drawn into the surface again
  bool _showWhole = true;       // the whole surface goes to the display again (exposed, new)
  bool _surfaceMissing = false;  // said once in the log, not every frame
  TerminationRequest _termination;  // before SDL, so SDL finds our handlers and leaves them
  bool _quitDelivered = false;
  bool _sdlCursorShown = true;
  SdlEventTranslator _translator;
  std::deque<BackendEvent> _pending;
  bool _sdlStarted = false;
};

}  // namespace dm
