// The pixels of a one-colour polyline kept between frames, so that a line which grows by a few
// points a frame (the player's stroke) costs what was appended, never what was drawn before.
//
// The layer holds coverage (alpha only) in device pixels. Each piece of the line (a segment, a
// joint disc, an end disc) is rasterised on its own and merged with max(), so the result does not
// depend on how the points were split across frames: a layer grown point by point is, pixel for
// pixel, the layer drawn from all the points at once. The colour is applied when the layer is
// blended into the frame, so colour changes cost nothing, and a translucent line stays even.
// The blend visits only the tiles that hold ink, so a long stroke across the screen costs what its
// ink covers, not its bounding box.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/math.h"
#include "platform/render/surface_ref.h"

namespace dm {

class RenderContext;

class PolylineLayer {
 public:
  // Call when points other than appended ones changed: the next draw starts from the first point.
  void Invalidate() { _stale = true; }
  // Frees the pixels (a hidden line keeps no memory); the next draw starts over.
  void Release();

  // Points already in the layer.
  std::size_t DrawnCount() const { return _drawn; }
  // For tests and benchmarks: how often the layer started over, and how many pieces it rasterised.
  int Rebuilds() const { return _rebuilds; }
  std::size_t PiecesDrawn() const { return _pieces; }
  // Tiles of kTile x kTile device pixels that hold ink (only these are blended into the frame).
  std::size_t InkedTiles() const { return _inkedTiles; }

  static constexpr int kTile = 32;

 private:
  friend class RenderContext;

  // Device pixels touched so far, half-open, rows from the top.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
  };

  SurfaceRef _coverage;  // A8, the target's size
  SurfaceRef _piece;     // A8 scratch for one piece, same size
  int _width = 0;
  int _height = 0;
  Matrix2D _device;      // local → device pixels the layer was drawn with
  float _lineWidth = 0;
  bool _roundCaps = true;
  bool _stale = true;
  std::size_t _drawn = 0;
  Vector2 _lastDrawn;    // the last point in the layer, to notice an edit that was not announced
  Box _box;
  // One flag per tile, row by row: the tile holds ink. Cleared with the coverage.
  std::vector<unsigned char> _tiles;
  int _tileColumns = 0;
  std::size_t _inkedTiles = 0;
  int _rebuilds = 0;
  std::size_t _pieces = 0;
};

}  // namespace dm
