// The desktop window: an SDL2 window showing the game's 9:16 framebuffer letterboxed.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/sdl_event_translator.h"
#include "platform/backend/termination_request.h"
#include "platform/backend/viewport_layout.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace dm {

struct WindowOptions {
  int width = 540;    // initial window size in points
  int height = 960;
  std::string title = "Doodlemere";
  bool vsync = true;
};

// The framebuffer is the game's 9:16 area of the window (ViewportLayout::ForScreen, the headless
// backend's rule too), in real pixels on HiDPI screens; the bars take LetterboxColor(). Pointer
// positions are framebuffer pixels. SIGTERM and SIGINT arrive as one Quit event, like the close
// button. The system arrow is hidden only over the game's area while the game draws its own cursor.
class SdlWindowBackend : public Backend {
 public:
  // Null, after an error line, when SDL or the window cannot be set up.
  static std::unique_ptr<SdlWindowBackend> Create(const WindowOptions& options);
  ~SdlWindowBackend() override;

  Framebuffer& GetFramebuffer() override { return *_framebuffer; }
  void Present() override;
  bool IsHeadless() const override { return false; }
  void SetSystemCursorVisible(bool visible) override;

  const ViewportLayout& Layout() const { return _translator.Layout(); }
  // Whether Present waits for the display; without it the caller should pace its frames.
  bool HasVSync() const { return _vsync; }
  SDL_Window* Window() const { return _window; }

 protected:
  bool NextEvent(BackendEvent& event) override;

 private:
  SdlWindowBackend() = default;
  bool Init(const WindowOptions& options);
  // Re-reads the window's sizes; true when the framebuffer size changed.
  bool UpdateLayout();
  // Shows or hides SDL's cursor for the current request and a pointer at `pointer`.
  void ApplySystemCursor(Vector2 pointer);

  WindowOptions _options;
  SDL_Window* _window = nullptr;
  SDL_Renderer* _renderer = nullptr;
  SDL_Texture* _texture = nullptr;
  std::unique_ptr<Framebuffer> _framebuffer;
  TerminationRequest _termination;  // before SDL, so SDL finds our handlers and leaves them
  bool _quitDelivered = false;
  bool _sdlCursorShown = true;
  SdlEventTranslator _translator;
  std::deque<BackendEvent> _pending;
  bool _sdlStarted = false;
  bool _vsync = false;
};

}  // namespace dm
