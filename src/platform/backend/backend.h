// What the engine needs from its host: a framebuffer to draw into, input events, and presenting.
//
// Two hosts: SdlWindowBackend (sdl_window_backend.h) and HeadlessBackend (headless_backend.h).
// Per frame the engine drains PollEvent, draws into GetFramebuffer() with a RenderContext
// (render/render_context.h), then calls Present(). The framebuffer is the game's 9:16 area of the
// screen (ViewportLayout::ForScreen), whatever the backend; the rest of the screen shows letterbox
// bars in LetterboxColor(). Pointer positions are framebuffer pixels, origin lower-left, the same
// space the RenderContext starts in.
//
// The desktop services next to the backends are static and set up by the app at start:
//   UrlOpener::SetHeadless(headless)          headless mode only logs "Opening URL: " + url
//   SystemInfo::SetLanguageOverride(lang)     --lang
//   SystemInfo::SetReachabilityOverride(...)  --offline → NotReachable
//   Haptics::LightImpact()                    rumble on pads the window backend opened
// Tests replace UrlOpener and Haptics with SetHandler.
#pragma once

#include "platform/backend/backend_event.h"
#include "platform/render/framebuffer.h"

namespace dm {

class Backend {
 public:
  virtual ~Backend() = default;

  // The frame's pixels. Its size may change when a Resized event was delivered.
  virtual Framebuffer& GetFramebuffer() = 0;
  // Next pending event, if any; call until it returns false once per frame.
  bool PollEvent(BackendEvent& event) {
    if (!NextEvent(event)) return false;
    if (event.kind == BackendEvent::Kind::Pointer) {
      _pointer = event.pointer.position;
      _pressed = event.pointer.pressed;
    }
    return true;
  }
  // Shows the framebuffer (window) or writes a requested screenshot (headless).
  virtual void Present() = 0;
  virtual bool IsHeadless() const = 0;

  // The colour of the bars beside or above the game's area (the game's background colour).
  virtual void SetLetterboxColor(const Color& color) { _letterbox = color; }
  const Color& LetterboxColor() const { return _letterbox; }

  // Hidden while the game draws its own cursor (pen, eraser) at the pointer, shown otherwise.
  virtual void SetSystemCursorVisible(bool visible) { _systemCursorVisible = visible; }
  bool SystemCursorVisible() const { return _systemCursorVisible; }

  // The pointer as of the last polled event (the engine's "current mouse position").
  Vector2 PointerPosition() const { return _pointer; }
  bool PointerPressed() const { return _pressed; }

 protected:
  virtual bool NextEvent(BackendEvent& event) = 0;

 private:
  Vector2 _pointer;
  bool _pressed = false;
  Color _letterbox = Color::Black();
  bool _systemCursorVisible = true;
};

}  // namespace dm
