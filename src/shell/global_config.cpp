// The device's language, read through the platform's system information.
#include "shell/global_config.h"

#include "platform/backend/system_info.h"

namespace dm {

bool GlobalConfig::IsLocaleJP() { return SystemInfo::SystemLanguage() == "ja"; }

}  // namespace dm
