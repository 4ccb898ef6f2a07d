// The caption swap, made once when the caption starts.
#include "shell/telop_localization.h"

#include "platform/ui/image.h"
#include "shell/global_config.h"

namespace dm {

void TelopLocalization::Start() {
  if (GlobalConfig::IsLocaleJP() && _telop) _telop->SetSprite(_jpSprite);
}

}  // namespace dm
