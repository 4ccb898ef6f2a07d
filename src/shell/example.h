// A demonstration driver for the loading bar.
#pragma once

#include "platform/component.h"

namespace dm {

class AnimatedProgressbar;

// A demonstration driver for the bar: adds m_speed to the fill every frame until it is full.
class Example : public Component {
 public:
  Ref<AnimatedProgressbar> m_progressbarUI;
  float m_speed = 0.01f;
  float m_fillAmount = 0;

  void Start() override;

 private:
  Routine Fill();
};

}  // namespace dm
