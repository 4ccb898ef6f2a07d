// The rubbed-out area of an eraser stage as a soft coverage mask at screen resolution, kept up to date
// from the line drawer's eraser texture at the cost of what changed since the last look.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/math.h"
#include "platform/render/alpha_mask.h"
#include "platform/render/texture.h"

namespace dm {

class RubMask {
 public:
  // Where the texture lands on the device: texel centre (tx + 0.5, ty + 0.5) maps through
  // `texelToDevice` to device pixels (top row first); the mask covers `bounds` only.
  struct Placement {
    Matrix2D texelToDevice;
    DeviceBox bounds;
    bool operator==(const Placement& o) const {
      return texelToDevice.Near(o.texelToDevice, 1e-3f) && bounds.x == o.bounds.x && bounds.y == o.bounds.y &&
             bounds.w == o.bounds.w && bounds.h == o.bounds.h;
    }
  };
  // Painted: new marks were stamped. Ended: the texture was wiped (the stroke is over); the marks stay
  // until Clear() or the next paint, so that the owner can fade them out.
  enum class Change { None, Painted, Ended };

  // Every painted texel shows as a soft round brush of this radius (texels) around it.
  static constexpr float kBrushRadius = 46.0f;
  // Painted texels are looked at on a grid of this pitch: the eraser's narrowest mark (a 19-texel
  // square) always holds several grid points, and the brush covers far more than the gaps.
  static constexpr int kSamplePitch = 6;
  static constexpr int kTile = 32;

  // Follows the texture: new paint raises the mask; a transparent fill of the whole texture ends the
  // marks (an opaque one covers everything). A new texture or placement rebuilds the mask once, except
  // that ended marks keep their place until new paint comes (the picture may move while they fade).
  Change Follow(const Texture& texture, const Placement& placement);
  // Forgets every mark (the texture is read afresh at the next Follow).
  void Clear();

  const AlphaMask& Mask() const { return _mask; }
  const Placement& GetPlacement() const { return _placement; }
  bool IsEmpty() const { return _boxes.empty(); }
  // Device boxes, tile by tile and merged along rows, that hold any coverage.
  std::span<const DeviceBox> CoveredBoxes() const { return _boxes; }

 private:
  void Rebuild(const Texture& texture, const Placement& placement);
  void ScanTexels(const Texture& texture, int x0, int y0, int x1, int y1);
  void Stamp(Vector2 device);
  void CoverAll();
  void MakeBrush(float scale);
  void RebuildBoxes();

  AlphaMask _mask;
  Placement _placement;
  std::uint64_t _textureId = 0;
  std::uint64_t _generation = 0;
  int _gridW = 0, _gridH = 0;
  std::vector<std::uint8_t> _stamped;  // grid points already stamped
  int _tilesX = 0, _tilesY = 0;
  std::vector<std::uint8_t> _tiles;     // tiles holding any coverage
  bool _tilesChanged = false;
  bool _stampedNow = false;
  bool _leftOver = false;  // the marks belong to a stroke the texture no longer shows
  std::vector<DeviceBox> _boxes;
  std::vector<std::uint8_t> _brush;
  int _brushSize = 0;
  float _brushScale = 0;
};

}  // namespace dm
