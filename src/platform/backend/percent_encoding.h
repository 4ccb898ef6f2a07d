// RFC 3986 data encoding of text for URLs, byte by byte over its UTF-8 form.
#pragma once

#include <string>
#include <string_view>

namespace dm {

// Every byte except A–Z, a–z, 0–9 and - _ . ~ becomes %XX with capital hex digits, so a
// multi-byte character becomes one %XX per byte ("é" → "%C3%A9").
std::string PercentEncode(std::string_view text);

}  // namespace dm
