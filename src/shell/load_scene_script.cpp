// Loading timetable.
#include "shell/load_scene_script.h"

#include <algorithm>

#include "platform/engine.h"
#include "shell/animated_progressbar.h"

namespace dm {

void LoadSceneScript::Update() {
  _progressBar->SetFillAmount(std::min(_amount, 1.0f));
  // Repeated every frame until the scene change takes effect.
  if (_amount >= 1.0f) GetEngine().LoadScene(_firstGameSceneName);
  float rate = 0;
  if (_amount < _period1) {
    rate = speed1;
  } else if (_amount < _period2) {
    rate = speed2;
  } else if (_amount < 1.0f) {
    rate = speed3;
  }
  _amount += Time::deltaTime() * rate;
}

}  // namespace dm
