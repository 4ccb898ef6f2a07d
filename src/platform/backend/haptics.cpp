// Game controller rumble through SDL for the light haptic impact.
#include "platform/backend/haptics.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/process_context.h"

namespace dm {

namespace {

// A light tap: weak low-frequency motor, moderate high-frequency motor, 35 ms.
constexpr Uint16 kLowFrequency = 0x2000;
constexpr Uint16 kHighFrequency = 0x5000;
constexpr Uint32 kDurationMs = 35;

// Handler and open pads live in the process context, shared by all the methods below.
HapticsState& State() { return ProcessContext::Get().haptics; }

}  // namespace

void Haptics::LightImpact() {
  HapticsState& s = State();
  if (s.handler) {
    s.handler();
    return;
  }
  // Results are ignored, so a pad that cannot rumble does not stop the others; a new call replaces
  // a rumble still running.
  for (SDL_GameController* pad : s.pads) SDL_GameControllerRumble(pad, kLowFrequency, kHighFrequency, kDurationMs);
}

void Haptics::SetHandler(std::function<void()> handler) { State().handler = std::move(handler); }

int Haptics::OpenPadCount() { return int(State().pads.size()); }

// Takes a position in SDL's device list, not the instance id that ClosePad matches.
void Haptics::OpenPad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    Log::Warning(std::string("Could not open game controller: ") + SDL_GetError());
    return;
  }
  auto& pads = State().pads;
  // SDL returns the same pointer for a controller already open, so comparing pointers finds
  // duplicates and each pad needs just one close.
  if (std::find(pads.begin(), pads.end(), pad) != pads.end()) {
    SDL_GameControllerClose(pad);  // already open: drop the extra reference
    return;
  }
  pads.push_back(pad);
  // The name can be null, which std::string must not be given.
  const char* name = SDL_GameControllerName(pad);
  Log::Info(std::string("Game controller connected: ") + (name ? name : "unnamed"));
}

void Haptics::ClosePad(int instanceId) {
  auto& pads = State().pads;
  for (auto it = pads.begin(); it != pads.end(); ++it) {
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(*it);
    if (joystick && SDL_JoystickInstanceID(joystick) == instanceId) {
      SDL_GameControllerClose(*it);
      // Erasing invalidates the iterator, so the loop ends here; an unknown id changes nothing.
      pads.erase(it);
      return;
    }
  }
}

void Haptics::CloseAllPads() {
  for (SDL_GameController* pad : State().pads) SDL_GameControllerClose(pad);
  // The closed pointers are dropped so that no later rumble uses them.
  State().pads.clear();
}

}  // namespace dm
