// The game's one haptic: a single light impact, played only while the player has vibration on.
#pragma once

#include "state/singleton_component.h"

namespace dm {

class TapticActiveManager : public SingletonComponent<TapticActiveManager> {
 public:
  void Start() override;

  // One light impact if the stored vibration setting is on; read on every call, never cached, so a
  // change in the settings panel applies from the next impact on.
  void Impact();
};

}  // namespace dm
