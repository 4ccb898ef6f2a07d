// Bar fill by scale with stripes that keep their size, scrolled every frame.
#include "shell/animated_progressbar.h"

#include <algorithm>

#include "platform/ui/raw_image.h"

namespace dm {

void AnimatedProgressbar::Awake() { Initialize(); }

void AnimatedProgressbar::Initialize() {
  if (m_isInit) return;
  m_initUvRectWidth = m_barUI->uvRect.w;
  m_isInit = true;
  SetFillAmount(m_fillAmount);
}

void AnimatedProgressbar::SetFillAmount(float value) {
  Initialize();
  m_fillAmount = std::clamp(value, 0.0f, 1.0f);
  RectTransform& bar = m_barUI->Transform();
  const Vector3 scale = bar.LocalScale();
  bar.SetLocalScale({m_fillAmount, scale.y, scale.z});
  m_barUI->uvRect.w = m_initUvRectWidth * m_fillAmount;
}

void AnimatedProgressbar::Update() {
  m_barUI->uvRect.x -= m_speed;
}

}  // namespace dm
