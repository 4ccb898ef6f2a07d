// Stamping a soft brush for every painted grid texel, once per stroke, into a mask of the device's pixels.
#include "stage/rub_mask.h"

#include <algorithm>
#include <cmath>

namespace dm {

// Brings the mask up to date with the texture and reports what happened to the stroke. Normally
// only the texels written since the last call are scanned; a new texture, a moved placement or an
// unknown history forces a full rebuild. An emptied texture keeps the mask as a left-over patch
// until the owner calls Clear or a new stroke starts.
RubMask::Change RubMask::Follow(const Texture& texture, const Placement& placement) {
  _stampedNow = false;
  if (_leftOver && texture.Id() == _textureId && !(placement == _placement)) {
    // A finished stroke's patch (fading out) stays where it was drawn: the texture no longer holds it.
    const Texture::Changes changes = texture.ChangesSince(_generation);
    if (!changes.unknown && !changes.AnyWritten()) {
      // _placement keeps its old value on purpose, since the mask and boxes still belong to it. A
      // rebuild would scan the emptied texture and lose the patch in mid-fade.
      _generation = texture.Generation();
      return Change::None;
    }
  }
  if (texture.Id() != _textureId || !(placement == _placement) || _stamped.empty()) {
    Rebuild(texture, placement);
    return _stampedNow ? Change::Painted : Change::None;
  }
  const Texture::Changes changes = texture.ChangesSince(_generation);
  _generation = texture.Generation();
  if (changes.unknown) {
    // Asked before Rebuild, which empties the mask: marks before and none after mean that the
    // stroke ended unseen.
    const bool had = !IsEmpty();
    Rebuild(texture, placement);
    return _stampedNow ? Change::Painted : (had ? Change::Ended : Change::None);
  }
  if (changes.fill) {
    // A fill with visible colour paints every texel, so the whole mask is covered without
    // scanning.
    if (changes.fillColor.a > 0.0f) {
      Clear();
      CoverAll();
      return Change::Painted;
    }
    if (!changes.AnyWritten()) {
      // The next stroke stamps afresh; what shows now is left for the owner to fade.
      std::fill(_stamped.begin(), _stamped.end(), 0);
      // A patch already left over does not count, so Ended is reported once per stroke and a
      // repeated clear cannot restart the fade.
      const bool had = !IsEmpty() && !_leftOver;
      _leftOver = !IsEmpty();
      return had ? Change::Ended : Change::None;
    }
    // Cleared and painted again since the last call: the old marks go, and the new ones are
    // scanned below.
    Clear();
  }
  if (changes.AnyWritten()) {
    // The first paint of a new stroke removes the fading patch, so the two never mix in one mask.
    if (_leftOver) Clear();
    ScanTexels(texture, changes.x0, changes.y0, changes.x1, changes.y1);
  }
  RebuildBoxes();
  return _stampedNow ? Change::Painted : Change::None;
}

void RubMask::Clear() {
  _mask.Clear();
  std::fill(_stamped.begin(), _stamped.end(), 0);
  std::fill(_tiles.begin(), _tiles.end(), 0);
  _boxes.clear();
  // The tiles and the box list are now both empty and agree, so no rebuild is due.
  _tilesChanged = false;
  _leftOver = false;
}

// Placement, grid, tiles and brush must all be ready before ScanTexels, because Stamp uses them.
// The brush takes its size from the horizontal scale alone.
void RubMask::Rebuild(const Texture& texture, const Placement& placement) {
  _placement = placement;
  _textureId = texture.Id();
  _generation = texture.Generation();
  _mask.Resize(placement.bounds.w, placement.bounds.h);
  // The extra column makes room for a last, partly filled step; ScanTexels stops before texels
  // beyond the edge.
  _gridW = texture.Width() / kSamplePitch + 1;
  _gridH = texture.Height() / kSamplePitch + 1;
  _stamped.assign(std::size_t(_gridW) * std::size_t(_gridH), 0);
  _tilesX = (std::max(placement.bounds.w, 0) + kTile - 1) / kTile;
  _tilesY = (std::max(placement.bounds.h, 0) + kTile - 1) / kTile;
  _tiles.assign(std::size_t(_tilesX) * std::size_t(_tilesY), 0);
  MakeBrush(placement.texelToDevice.ScaleX());
  Clear();
  ScanTexels(texture, 0, 0, texture.Width(), texture.Height());
  RebuildBoxes();
}

// Visits the grid texels inside x0 <= x < x1, and likewise for y. Rounding both ends up does this:
// with a pitch of 4, the range 5 to 13 gives columns 2 and 3, which are texels 8 and 12.
void RubMask::ScanTexels(const Texture& texture, int x0, int y0, int x1, int y1) {
  const int gx0 = std::max(0, (x0 + kSamplePitch - 1) / kSamplePitch);
  const int gy0 = std::max(0, (y0 + kSamplePitch - 1) / kSamplePitch);
  const int gx1 = std::min(_gridW, (x1 + kSamplePitch - 1) / kSamplePitch);
  const int gy1 = std::min(_gridH, (y1 + kSamplePitch - 1) / kSamplePitch);
  for (int gy = gy0; gy < gy1; ++gy) {
    for (int gx = gx0; gx < gx1; ++gx) {
      std::uint8_t& done = _stamped[std::size_t(gy) * std::size_t(_gridW) + std::size_t(gx)];
      const int tx = gx * kSamplePitch, ty = gy * kSamplePitch;
      // Transparent texels are not marked as done, so they can still be stamped when paint reaches
      // them later.
      if (done || texture.AlphaAt(tx, ty) == 0) continue;
      done = 1;
      Stamp(_placement.texelToDevice.Apply({float(tx) + 0.5f, float(ty) + 0.5f}));
    }
  }
}

void RubMask::Stamp(Vector2 device) {
  // Mask pixel (i, j) is device pixel (bounds.x + i, bounds.y + j); its centre is at + 0.5.
  const int x = int(std::lround(device.x - float(_placement.bounds.x) - float(_brushSize) / 2));
  // This is the brush's top edge. With a brush of 5, a device y of 20.5 and bounds starting at 10,
  // it is 8, so the middle row is 10, whose centre lies at 20.5 again.
  const int y = int(std::lround(device.y - float(_placement.bounds.y) - float(_brushSize) / 2));
  // A brush wholly outside the mask changes nothing and does not count as painting.
  if (x >= _mask.Width() || y >= _mask.Height() || x + _brushSize <= 0 || y + _brushSize <= 0) return;
  _mask.StampMax(_brush, _brushSize, x, y);
  _stampedNow = true;
  // Every tile touched by the brush's square is marked, even where only its empty corners reach.
  // The limits keep a brush hanging over the edge inside the tile array.
  const int tx0 = std::max(0, x / kTile), ty0 = std::max(0, y / kTile);
  const int tx1 = std::min(_tilesX - 1, (x + _brushSize - 1) / kTile);
  const int ty1 = std::min(_tilesY - 1, (y + _brushSize - 1) / kTile);
  for (int ty = ty0; ty <= ty1; ++ty) {
    for (int tx = tx0; tx <= tx1; ++tx) {
      std::uint8_t& tile = _tiles[std::size_t(ty) * std::size_t(_tilesX) + std::size_t(tx)];
      if (!tile) _tilesChanged = true;
      tile = 1;
    }
  }
}

void RubMask::CoverAll() {
  _mask.Fill(255);
  std::fill(_tiles.begin(), _tiles.end(), 1);
  _tilesChanged = true;
  _stampedNow = true;
  // Needed here because Follow returns straight after this call.
  RebuildBoxes();
}

void RubMask::MakeBrush(float scale) {
  if (scale == _brushScale && !_brush.empty()) return;
  _brushScale = scale;
  // At least one device pixel, so a strongly shrunk picture still shows the rubbing.
  const float radius = std::max(1.0f, kBrushRadius * scale);
  // Always odd, so one pixel sits exactly in the middle: a radius of 3.2 gives 9, with the centre
  // at 4.5.
  _brushSize = 2 * int(std::ceil(radius)) + 1;
  _brush.assign(std::size_t(_brushSize) * std::size_t(_brushSize), 0);
  const float c = float(_brushSize) / 2;
  // Solid in the middle, then a smooth fall to nothing at the rim: rubbed paper, not a stamp.
  const float inner = radius * 0.5f;
  for (int j = 0; j < _brushSize; ++j) {
    for (int i = 0; i < _brushSize; ++i) {
      const float d = std::hypot(float(i) + 0.5f - c, float(j) + 0.5f - c);
      float v = 1.0f;
      if (d >= radius) {
        v = 0.0f;
      } else if (d > inner) {
        const float t = (radius - d) / (radius - inner);
        // Smoothstep, level at both ends so that no ring shows. With radius 3.2 and d = 2, t is
        // 0.75, v about 0.84, and the stored value 215.
        v = t * t * (3 - 2 * t);
      }
      _brush[std::size_t(j) * std::size_t(_brushSize) + std::size_t(i)] = std::uint8_t(std::lround(v * 255));
    }
  }
}

// Joins neighbouring marked tiles of a row into one box in device pixels, so fewer boxes are
// drawn. Tiles 0, 1, 1, 0 give a single box two tiles wide.
void RubMask::RebuildBoxes() {
  if (!_tilesChanged) return;
  _tilesChanged = false;
  _boxes.clear();
  for (int ty = 0; ty < _tilesY; ++ty) {
    int tx = 0;
    while (tx < _tilesX) {
      if (!_tiles[std::size_t(ty) * std::size_t(_tilesX) + std::size_t(tx)]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < _tilesX && _tiles[std::size_t(ty) * std::size_t(_tilesX) + std::size_t(end)]) ++end;
      const int x = _placement.bounds.x + tx * kTile, y = _placement.bounds.y + ty * kTile;
      // The last column and row may reach past the bounds, so the box is cut there: with tiles of
      // 64 and a width of 100, a box over tile 1 alone is 36 wide.
      const int xEnd = std::min(_placement.bounds.x + end * kTile, _placement.bounds.x + _placement.bounds.w);
      const int yEnd = std::min(y + kTile, _placement.bounds.y + _placement.bounds.h);
      _boxes.push_back({x, y, xEnd - x, yEnd - y});
      tx = end;
    }
  }
}

}  // namespace dm
