// SDL2 window and its surface, presented by changed rectangles; event polling; game controller hot-plug
// for haptics.
#include "platform/backend/sdl_window_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/backend/haptics.h"
#include "platform/log.h"

namespace dm {
namespace {

// Cairo's own conversion (through 16 bits) of the colour it clears the headless screen with, so the
// window's bars and a headless screenshot's bars are the same bytes for any colour.
Uint8 ColorByte(float channel) {
  const double d = std::clamp(double(channel), 0.0, 1.0);
  return Uint8(static_cast<unsigned>(d * 65535.0 + 0.5) >> 8);
}

// Where SDL draws the window surface itself (shared memory on X11), it is asked not to go through a
// GL texture instead: that path uploads and draws the whole window for every changed rectangle.
// Elsewhere (Wayland) SDL's own choice stands, as does an SDL_FRAMEBUFFER_ACCELERATION the user set.
void PreferNativeWindowSurface() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return;
  const std::string name = driver;
  if (name == "x11" || name == "offscreen" || name == "dummy") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// The game's ARGB words can go into the surface as they are (its alpha byte is ignored there).
bool SameLayoutAsFramebuffer(const SDL_PixelFormat& format) {
  return format.format == SDL_PIXELFORMAT_ARGB8888 || format.format == SDL_PIXELFORMAT_RGB888;
}

}  // namespace

std::unique_ptr<SdlWindowBackend> SdlWindowBackend::Create(const WindowOptions& options) {
  std::unique_ptr<SdlWindowBackend> backend(new SdlWindowBackend());
  if (!backend->Init(options)) return nullptr;
  return backend;
}

bool SdlWindowBackend::Init(const WindowOptions& options) {
  _options = options;
  _options.width = std::max(64, options.width);
  _options.height = std::max(64, options.height);
  // Touches arrive as finger events; the mouse copies SDL would make of them are not needed.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // SIGTERM and SIGINT are ours (TerminationRequest); SDL must not install or reset handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("Could not start SDL video: ") + SDL_GetError());
    return false;
  }
  _sdlStarted = true;
  // Pads are optional: without the subsystem there is simply no rumble.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("No game controller support: ") + SDL_GetError());
  }
  _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _options.width,
                             _options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!_window) {
    Log::Error(std::string("Could not create the window: ") + SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(_window, 90, 160);
  PreferNativeWindowSurface();
  if (!SDL_GetWindowSurface(_window)) {
    Log::Error(std::string("Could not get the window's surface: ") + SDL_GetError());
    return false;
  }
  UpdateLayout();
  return true;
}

SdlWindowBackend::~SdlWindowBackend() {
  Haptics::CloseAllPads();
  if (_window) SDL_DestroyWindow(_window);
  if (_sdlStarted) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

bool SdlWindowBackend::UpdateLayout() {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(_window, &ww, &wh);
  // The surface is what the frames are drawn into, in real pixels where SDL gives them (HiDPI).
  int dw = ww, dh = wh;
  if (const SDL_Surface* surface = SDL_GetWindowSurface(_window); surface && surface->w > 0 && surface->h > 0) {
    dw = surface->w;
    dh = surface->h;
  }
  const ViewportLayout layout = ViewportLayout::ForScreen(ww, wh, dw, dh);
  _translator.SetLayout(layout);
  // Bars and offsets may move even when the game's size stays.
  _repaintSurface = true;
  const bool changed = !_framebuffer || _framebuffer->Width() != layout.framebufferWidth ||
                       _framebuffer->Height() != layout.framebufferHeight;
  if (!changed) return false;
  if (!_framebuffer) {
    _framebuffer = std::make_unique<Framebuffer>(layout.framebufferWidth, layout.framebufferHeight);
  } else {
    _framebuffer->Resize(layout.framebufferWidth, layout.framebufferHeight);
  }
  _framebuffer->Clear(LetterboxColor());
  return true;
}

bool SdlWindowBackend::NextEvent(BackendEvent& event) {
  if (TerminationRequest::Requested() && !_quitDelivered) {
    _quitDelivered = true;
    Log::Info("Quit requested by signal " + std::to_string(TerminationRequest::Signal()));
    event = BackendEvent::QuitEvent();
    return true;
  }
  SDL_Event e;
  while (_pending.empty() && SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          if (UpdateLayout()) {
            _pending.push_back(BackendEvent::Resize(_framebuffer->Width(), _framebuffer->Height()));
          }
          continue;
        }
        // The display lost what the window showed, or shows it again: it gets the whole surface.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_RESTORED) {
          _showWhole = true;
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
        Haptics::OpenPad(e.cdevice.which);
        continue;
      case SDL_CONTROLLERDEVICEREMOVED:
        Haptics::ClosePad(e.cdevice.which);
        continue;
      default:
        break;
    }
    _translator.Translate(e, _pending);
  }
  if (_pending.empty()) return false;
  event = _pending.front();
  _pending.pop_front();
  if (event.kind == BackendEvent::Kind::Pointer) ApplySystemCursor(event.pointer.position);
  return true;
}

void SdlWindowBackend::SetSystemCursorVisible(bool visible) {
  Backend::SetSystemCursorVisible(visible);
  ApplySystemCursor(PointerPosition());
}

void SdlWindowBackend::ApplySystemCursor(Vector2 p) {
  // The game's cursor is clipped to its area: over the bars the arrow stays, or there would be none.
  const bool show = SystemCursorVisible() || !_translator.Layout().Contains(p);
  if (show == _sdlCursorShown) return;
  _sdlCursorShown = show;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindowBackend::SetLetterboxColor(const Color& color) {
  if (!(color == LetterboxColor())) _repaintSurface = true;
  Backend::SetLetterboxColor(color);
}

SDL_Surface* SdlWindowBackend::PreparedSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(_window);
  if (!surface) {
    if (!_surfaceMissing) {
      Log::Warning(std::string("The window has no surface to show the frame in: ") + SDL_GetError());
    }
    _surfaceMissing = true;
    return nullptr;
  }
  _surfaceMissing = false;
  const ViewportLayout& layout = _translator.Layout();
  if (surface->w != layout.drawableWidth || surface->h != layout.drawableHeight) {
    // A new size the events have not told of yet: this frame was drawn for the old one.
    if (UpdateLayout()) {
      _pending.push_back(BackendEvent::Resize(_framebuffer->Width(), _framebuffer->Height()));
      return nullptr;
    }
  }
  if (surface != _surface) {
    _surface = surface;
    _repaintSurface = true;
  }
  if (_repaintSurface) {
    const Color bar = LetterboxColor();
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, ColorByte(bar.r), ColorByte(bar.g), ColorByte(bar.b)));
    _damage.Invalidate();
    _showWhole = true;
    _repaintSurface = false;
  }
  return surface;
}

void SdlWindowBackend::CopyToSurface(SDL_Surface* surface, const PixelRect& r) const {
  const ViewportLayout& layout = _translator.Layout();
  const int bytesPerPixel = surface->format->BytesPerPixel;
  const std::size_t fromStride = std::size_t(_framebuffer->Stride());
  const std::uint8_t* from = _framebuffer->Data() + std::size_t(r.y) * fromStride + std::size_t(r.x) * 4;
  const std::size_t toStride = std::size_t(surface->pitch);
  auto* to = static_cast<std::uint8_t*>(surface->pixels) + std::size_t(r.y + layout.offsetY) * toStride +
             std::size_t(r.x + layout.offsetX) * std::size_t(bytesPerPixel);
  if (SameLayoutAsFramebuffer(*surface->format)) {
    for (int row = 0; row < r.height; ++row) {
      std::memcpy(to + std::size_t(row) * toStride, from + std::size_t(row) * fromStride, std::size_t(r.width) * 4);
    }
    return;
  }
  SDL_ConvertPixels(r.width, r.height, SDL_PIXELFORMAT_ARGB8888, from, int(fromStride), surface->format->format, to,
                    surface->pitch);
}

void SdlWindowBackend::Present() {
  SDL_Surface* surface = PreparedSurface();
  if (!surface) return;
  const std::vector<PixelRect>& changed = _damage.Take(*_framebuffer);
  if (changed.empty() && !_showWhole) return;
  const ViewportLayout& layout = _translator.Layout();
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    _damage.Invalidate();
    return;
  }
  std::array<SDL_Rect, FrameDamage::kMaxRects> shown{};
  std::size_t count = 0;
  for (const PixelRect& r : changed) {
    CopyToSurface(surface, r);
    shown[count++] = SDL_Rect{r.x + layout.offsetX, r.y + layout.offsetY, r.width, r.height};
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const int result = _showWhole ? SDL_UpdateWindowSurface(_window)
                                : SDL_UpdateWindowSurfaceRects(_window, shown.data(), int(count));
  if (result != 0) {
    // Most likely a size change on its way; the next present starts from a fresh surface.
    _repaintSurface = true;
    return;
  }
  _showWhole = false;
}

}  // namespace dm
