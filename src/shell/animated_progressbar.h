// The loading bar: fills by x scale and keeps its stripe texture moving.
#pragma once

#include "platform/component.h"

namespace dm {

class RawImage;

class AnimatedProgressbar : public Component {
 public:
  Ref<RawImage> m_barUI;
  float m_speed = 0.01f;      // texture units the stripes scroll per frame
  float m_fillAmount = 0.0f;  // 0..1

  float FillAmount() const { return m_fillAmount; }
  void SetFillAmount(float value);

  void Awake() override;
  void Update() override;

 private:
  void Initialize();

  float m_initUvRectWidth = 1.0f;
  bool m_isInit = false;
};

}  // namespace dm
