// A byte-exact description of the drawing calls a frame makes, written instead of drawing when a
// RenderContext runs dry, with the device pixels each call may touch. Two graphics whose entries
// agree byte for byte draw the same pixels; a graphic's reach tells which others it can cover.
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
  // Where the calls since the last TakeReach may draw, in device pixels (top row first).
  struct Reach {
    Rect bounds;
    bool everywhere = false;  // a call whose extent is not known
    bool changing = false;    // a call whose pixels the record cannot describe (a render texture,
                              // a layer that keeps earlier strokes, a mask painted elsewhere)
    bool Overlaps(const Reach& other) const;
  };

  void Clear() {
    _bytes.clear();
    _reach = {};
  }
  std::size_t Size() const { return _bytes.size(); }
  const std::uint8_t* Data() const { return _bytes.data(); }
  // Adds device pixels the current calls may touch (grown by two pixels for anti-aliasing).
  void Touch(const Rect& device);
  // The current call's pixels may differ every frame; unless it says where it draws, anywhere.
  void MarkChanging(bool everywhere = true) {
    _reach.changing = true;
    _reach.everywhere = _reach.everywhere || everywhere;
  }
  Reach TakeReach() {
    const Reach r = _reach;
    _reach = {};
    return r;
  }

  // Starts an entry: the call, and the transform from its local space to device pixels.
  void Begin(DrawOp op, const Matrix2D& device);
  template <class T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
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

  // Whether bytes [aFrom, aTo) of `a` equal bytes [bFrom, bTo) of `b`.
  static bool SameBytes(const DrawRecord& a, std::size_t aFrom, std::size_t aTo, const DrawRecord& b,
                        std::size_t bFrom, std::size_t bTo) {
    return aTo - aFrom == bTo - bFrom && aTo <= a._bytes.size() && bTo <= b._bytes.size() &&
           std::memcmp(a._bytes.data() + aFrom, b._bytes.data() + bFrom, aTo - aFrom) == 0;
  }

 private:
  std::vector<std::uint8_t> _bytes;
  Reach _reach;
};

}  // namespace dm
