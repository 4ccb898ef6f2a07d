// The bar's demonstration driver.
#include "shell/example.h"

#include "shell/animated_progressbar.h"

namespace dm {

// Raises the bar's fill once per frame from a routine; SetFillAmount clamps a last step past 1.
void Example::Start() { StartRoutine(Fill()); }

Routine Example::Fill() {
  while (m_fillAmount < 1.0f) {
    m_fillAmount += m_speed;
    m_progressbarUI->SetFillAmount(m_fillAmount);
    co_await NextFrame{};
  }
}

}  // namespace dm
