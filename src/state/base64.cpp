// Base64 encoding and strict decoding.
#include "state/base64.h"

#include <array>

namespace dm {
namespace {

// Turns bytes into Base64 text and back, three bytes to four characters of six bits each. The
// encoder indexes the alphabet, and the decoder uses a reverse table built from it at compile
// time, so the two stay in step. Empty input gives an empty result both ways.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> MakeReverse() {
  std::array<std::int8_t, 256> table{};
  // -1 marks every character outside the alphabet, '=' included.
  table.fill(-1);
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr std::array<std::int8_t, 256> kReverse = MakeReverse();

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    text += kAlphabet[(n >> 18) & 63];
    text += kAlphabet[(n >> 12) & 63];
    text += kAlphabet[(n >> 6) & 63];
    text += kAlphabet[n & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Missing bytes count as zero bits: a lone 0xFF gives indexes 63 and 48, so "/w==".
    const std::uint32_t n = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    text += kAlphabet[(n >> 18) & 63];
    text += kAlphabet[(n >> 12) & 63];
    text += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  // A non-empty text has at least 4 characters here, so size() - 2 is in range.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const size_t digits = last ? 4 - padding : 4;
    std::uint32_t n = 0;
    for (size_t k = 0; k < 4; ++k) {
      std::int8_t value = 0;
      // Padding adds zero bits, keeping the first byte at bits 16 to 23.
      if (k < digits) {
        value = kReverse[static_cast<unsigned char>(text[i + k])];
        if (value < 0) return std::nullopt;  // also catches '=' before the end
      }
      n = (n << 6) | static_cast<std::uint32_t>(value);
    }
    bytes.push_back(static_cast<std::uint8_t>(n >> 16));
    // Two digits carry one byte, three carry two, four carry three.
    if (digits > 2) bytes.push_back(static_cast<std::uint8_t>(n >> 8));
    if (digits > 3) bytes.push_back(static_cast<std::uint8_t>(n));
  }
  return bytes;
}

}  // namespace dm
