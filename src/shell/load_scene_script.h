// The loading scene's timetable: the bar fills in about three seconds, then the game scene loads.
#pragma once

#include <string>

#include "platform/component.h"

namespace dm {

class AnimatedProgressbar;

class LoadSceneScript : public Component {
 public:
  static constexpr float _period1 = 0.1f;
  static constexpr float _period2 = 0.3f;
  static constexpr float speed1 = 0.1f;
  static constexpr float speed2 = 0.3f;
  static constexpr float speed3 = 0.5f;

  Ref<AnimatedProgressbar> _progressBar;
  std::string _firstGameSceneName = "GameScene";

  void Start() override {}
  void Load() {}
  void Update() override;
  float Amount() const { return _amount; }

 private:
  float _amount = 0;
};

}  // namespace dm
