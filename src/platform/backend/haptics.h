// Haptic feedback on the desktop: a short, light rumble of every connected game controller.
#pragma once

#include <functional>

namespace dm {

class Haptics {
 public:
  // One light impact: a brief rumble on each open pad; nothing at all without a pad.
  static void LightImpact();
  // Replaces what an impact does (tests count impacts); an empty function restores the rumble.
  static void SetHandler(std::function<void()> handler);
  static int OpenPadCount();

  // Controller hot-plug, called by the window backend with SDL's device index / instance id.
  static void OpenPad(int deviceIndex);
  static void ClosePad(int instanceId);
  static void CloseAllPads();
};

}  // namespace dm
