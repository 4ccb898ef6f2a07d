// The system language as the engine's language enumeration spells it ("English", "Japanese"…).
#pragma once

#include <string>
#include <string_view>

namespace dm {

// From an ISO 639 code as SystemInfo::SystemLanguage gives it ("en" → "English"); a code the
// enumeration has no entry for, or an empty one, gives "Unknown".
std::string SystemLanguageName(std::string_view isoCode);

}  // namespace dm
