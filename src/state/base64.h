// Standard Base64 (RFC 4648 alphabet, '=' padding) for the binary values kept in the text store.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dm {

std::string EncodeBase64(std::span<const std::uint8_t> bytes);

// Strict: the length must be a multiple of 4, only alphabet characters, '=' only as the last one
// or two. Anything else (whitespace included) is not Base64 and gives nothing.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

}  // namespace dm
