// SDL2 window, renderer and streaming texture; event polling; game controller hot-plug for haptics.
#include "platform/backend/sdl_window_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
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
  _renderer = SDL_CreateRenderer(_window, -1, _options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
  if (!_renderer) {
    Log::Error(std::string("Could not create a renderer: ") + SDL_GetError());
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(_renderer, &info) == 0) _vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  UpdateLayout();
  if (!_texture) return false;
  return true;
}

SdlWindowBackend::~SdlWindowBackend() {
  Haptics::CloseAllPads();
  if (_texture) SDL_DestroyTexture(_texture);
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_window) SDL_DestroyWindow(_window);
  if (_sdlStarted) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

bool SdlWindowBackend::UpdateLayout() {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(_window, &ww, &wh);
  if (SDL_GetRendererOutputSize(_renderer, &dw, &dh) != 0 || dw <= 0 || dh <= 0) {
    dw = ww;
    dh = wh;
  }
  const ViewportLayout layout = ViewportLayout::ForScreen(ww, wh, dw, dh);
  _translator.SetLayout(layout);
  const bool changed = !_framebuffer || _framebuffer->Width() != layout.framebufferWidth ||
                       _framebuffer->Height() != layout.framebufferHeight;
  if (!changed) return false;
  if (!_framebuffer) {
    _framebuffer = std::make_unique<Framebuffer>(layout.framebufferWidth, layout.framebufferHeight);
  } else {
    _framebuffer->Resize(layout.framebufferWidth, layout.framebufferHeight);
  }
  _framebuffer->Clear(LetterboxColor());
  if (_texture) SDL_DestroyTexture(_texture);
  // Cairo's ARGB32 is a native-endian 0xAARRGGBB word, which is SDL's ARGB8888.
  _texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               layout.framebufferWidth, layout.framebufferHeight);
  if (!_texture) {
    Log::Error(std::string("Could not create the window texture: ") + SDL_GetError());
    return true;
  }
  // The frame is copied as it is, never blended over the bars (its alpha is not a see-through).
  SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_NONE);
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

void SdlWindowBackend::Present() {
  const ViewportLayout& layout = _translator.Layout();
  const Color bar = LetterboxColor();
  SDL_SetRenderDrawColor(_renderer, ColorByte(bar.r), ColorByte(bar.g), ColorByte(bar.b), 255);
  SDL_RenderClear(_renderer);
  if (_texture) {
    SDL_UpdateTexture(_texture, nullptr, _framebuffer->Data(), _framebuffer->Stride());
    const SDL_Rect dst{layout.offsetX, layout.offsetY, layout.framebufferWidth, layout.framebufferHeight};
    SDL_RenderCopy(_renderer, _texture, nullptr, &dst);
  }
  SDL_RenderPresent(_renderer);
}

}  // namespace dm
