// A byte-exact description of the drawing calls a frame makes, written instead of drawing when a
// RenderContext runs dry. Two records that agree on their first N bytes describe drawing that
// leaves the same pixels, so a snapshot taken after those bytes can stand in for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"
#include "platform/render/geometry.h"

namespace dm {

struct Sprite;
struct TextStyle;
class Texture;

// What a record entry stands for; part of the bytes, so two different calls never read alike.
enum class DrawOp : std::uint8_t {
  Frame, Clip, PopClip, Opacity, PopOpacity, FillRect, Gradient, StrokeRect, FillRoundedRect,
  StrokeRoundedRect, FillEllipse, StrokeEllipse, Polyline, Sprite, Texture, Masked, MaskedSprite,
  SpriteOutline, Text,
};

class DrawRecord {
 public:
  void Clear() {
    _bytes.clear();
    _open = true;
  }
  std::size_t Size() const { return _bytes.size(); }
  // False once a call was made whose pixels the record cannot describe (a render texture, a layer
  // that keeps earlier strokes, a mask painted elsewhere): nothing after it can be compared.
  bool Open() const { return _open; }
  void Close() { _open = false; }

  // Starts an entry: the call, and the transform from its local space to device pixels.
  void Begin(DrawOp op, const Matrix2D& device);
  template <class T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!_open) return;
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    _bytes.insert(_bytes.end(), p, p + sizeof(T));
  }
  void PutText(std::string_view text);
  void PutSprite(const Sprite& sprite);
  void PutTexture(const Texture& texture);
  void PutStyle(const TextStyle& style);
  template <class T>
  void PutAll(std::span<const T> values) {
    Put(values.size());
    for (const T& v : values) Put(v);
  }

  // Length of the common start of two records, in bytes.
  static std::size_t CommonPrefix(const DrawRecord& a, const DrawRecord& b);
  // Whether this record begins with the first `length` bytes of `other`.
  bool StartsWith(const DrawRecord& other, std::size_t length) const {
    return length <= _bytes.size() && length <= other._bytes.size() &&
           std::memcmp(_bytes.data(), other._bytes.data(), length) == 0;
  }
  void Swap(DrawRecord& other) {
    _bytes.swap(other._bytes);
    std::swap(_open, other._open);
  }
  // Keeps only the first `length` bytes.
  void Truncate(std::size_t length) {
    if (length < _bytes.size()) _bytes.resize(length);
  }
  void CopyFrom(const DrawRecord& other, std::size_t length);

 private:
  std::vector<std::uint8_t> _bytes;
  bool _open = true;
};

}  // namespace dm
