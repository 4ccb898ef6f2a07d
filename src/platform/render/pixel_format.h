// Conversions between straight-alpha colours, 8-bit RGBA and Cairo's premultiplied ARGB32 words.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/render/geometry.h"

namespace dm {

// One texel as the game's textures store it: 8 bits per channel, straight alpha.
struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
};

inline std::uint8_t ToByte(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 255;
  // Adding 0.5 before truncation rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

inline Rgba8 ToRgba8(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

inline Color ToColor(Rgba8 p) {
  return {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f};
}

inline std::uint32_t Premultiply(Rgba8 p) {
  if (p.a == 255) return 0xFF000000u | (std::uint32_t(p.r) << 16) | (std::uint32_t(p.g) << 8) | p.b;
  if (p.a == 0) return 0;
  const std::uint32_t a = p.a;
  // Adding 127 rounds the division to nearest: 200 at alpha 128 is 25600 / 255, stored as 100.
  const auto mul = [a](std::uint32_t v) { return (v * a + 127) / 255; };
  return (a << 24) | (mul(p.r) << 16) | (mul(p.g) << 8) | mul(p.b);
}

inline Rgba8 Unpremultiply(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  // Zero alpha keeps no colour to recover, and it would divide by zero below.
  if (a == 0) return {};
  const std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  if (a == 255) return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255};
  // Adding a / 2 rounds to nearest, yet the round trip can lose a step: 100 at alpha 128 comes
  // back as 199, not 200. The cap handles words whose channel exceeds their alpha, which would
  // otherwise wrap in a byte.
  const auto div = [a](std::uint32_t v) { return std::uint8_t(std::min<std::uint32_t>(255, (v * 255 + a / 2) / a)); };
  return {div(r), div(g), div(b), std::uint8_t(a)};
}

inline Color UnpremultipliedColor(std::uint32_t argb) { return ToColor(Unpremultiply(argb)); }

}  // namespace dm
