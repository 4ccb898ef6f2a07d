// Cairo side of the kept polyline: rasterising new pieces into the coverage layer and blending it.
#include "platform/render/polyline_layer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "platform/log.h"
#include "platform/render/render_context.h"

namespace dm {

namespace {

struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;

bool Finite(Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

SurfaceRef NewCoverage(int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    Log::Error("PolylineLayer: cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
               " layer; the line is not drawn");
    cairo_surface_destroy(s);
    return {};
  }
  return SurfaceRef::Adopt(s);
}

void ClearBox(cairo_surface_t* s, int x0, int y0, int x1, int y1) {
  if (x1 <= x0 || y1 <= y0) return;
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = y0; y < y1; ++y) std::memset(data + std::size_t(y) * std::size_t(stride) + x0, 0, std::size_t(x1 - x0));
  cairo_surface_mark_dirty_rectangle(s, x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

void PolylineLayer::Release() {
  _coverage = {};
  _piece = {};
  _width = _height = 0;
  _drawn = 0;
  _box = {};
  _tiles.clear();
  _tileColumns = 0;
  _inkedTiles = 0;
  _stale = true;
}

void RenderContext::DrawPolylineLayer(PolylineLayer& layer, std::span<const Vector2> points, float width,
                                      const Color& color, bool roundCaps) {
  if (points.empty() || !(width > 0.0f) || !std::isfinite(width)) return;
  if (_record) {
    // The layer's pixels hold earlier frames' points: it changes behind the record. It reaches what
    // it already holds and the points it will add (all of them when it starts over).
    _record->MarkChanging(false);
    const Matrix2D device = DeviceMatrix();
    const bool appends = !layer._stale && layer._device == device && layer._lineWidth == width &&
                         layer._roundCaps == roundCaps && points.size() >= layer._drawn &&
                         (layer._drawn == 0 || points[layer._drawn - 1] == layer._lastDrawn) &&
                         layer._width == _target.Width() && layer._height == _target.Height();
    const PolylineLayer::Box& b = layer._box;
    if (appends && !b.Empty()) _record->Touch(Rect(float(b.x0), float(b.y0), float(b.x1 - b.x0), float(b.y1 - b.y0)));
    const std::size_t from = appends && layer._drawn > 0 ? layer._drawn - 1 : 0;
    Vector2 lo = points[from], hi = points[from];
    for (std::size_t i = from; i < points.size(); ++i) {
      lo = {std::min(lo.x, points[i].x), std::min(lo.y, points[i].y)};
      hi = {std::max(hi.x, points[i].x), std::max(hi.y, points[i].y)};
    }
    _record->Touch(DeviceBounds(Rect::FromMinMax(lo, hi).Inset(-width / 2 - 1)));
    return;
  }
  const Matrix2D device = DeviceMatrix();
  if (!device.IsInvertible()) {
    ++_stats.culled;
    return;
  }

  const int w = _target.Width(), h = _target.Height();
  if (layer._width != w || layer._height != h || !layer._coverage) {
    layer._coverage = NewCoverage(w, h);
    layer._piece = NewCoverage(w, h);
    if (!layer._coverage || !layer._piece) {
      layer.Release();
      return;
    }
    layer._width = w;
    layer._height = h;
    layer._box = {};
    layer._tileColumns = (w + PolylineLayer::kTile - 1) / PolylineLayer::kTile;
    layer._tiles.assign(std::size_t(layer._tileColumns) * std::size_t((h + PolylineLayer::kTile - 1) / PolylineLayer::kTile), 0);
    layer._inkedTiles = 0;
    layer._stale = true;
  }
  // Anything but appended points means starting over; the last drawn point is checked too, so an
  // edit that nobody announced cannot leave old pixels behind.
  if (layer._stale || layer._device != device || layer._lineWidth != width || layer._roundCaps != roundCaps ||
      points.size() < layer._drawn || (layer._drawn > 0 && !(points[layer._drawn - 1] == layer._lastDrawn))) {
    const PolylineLayer::Box& b = layer._box;
    ClearBox(layer._coverage.Get(), b.x0, b.y0, b.x1, b.y1);
    layer._box = {};
    std::fill(layer._tiles.begin(), layer._tiles.end(), 0);
    layer._inkedTiles = 0;
    layer._drawn = 0;
    layer._device = device;
    layer._lineWidth = width;
    layer._roundCaps = roundCaps;
    layer._stale = false;
    ++layer._rebuilds;
  }

  if (layer._drawn < points.size()) {
    cairo_surface_t* piece = layer._piece.Get();
    cairo_surface_t* coverage = layer._coverage.Get();
    CairoPtr cr(cairo_create(piece));
    cairo_set_tolerance(cr.get(), 0.2);  // as the frame's own context
    cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
    cairo_set_line_width(cr.get(), width);
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr.get(), roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    const cairo_matrix_t m{device.a, device.b, device.c, device.d, device.tx, device.ty};
    // Reach of the pen in device pixels, with room for anti-aliasing and curve flattening.
    const float reach = width * 0.5f * std::max(device.ScaleX(), device.ScaleY()) + 2.0f;
    const double half = width * 0.5;
    unsigned char* pieceData = cairo_image_surface_get_data(piece);
    unsigned char* coverageData = cairo_image_surface_get_data(coverage);
    const int stride = cairo_image_surface_get_stride(piece);

    // Piece i: the segment ending at point i with the joint disc at its start (butt caps), or the
    // start disc (round caps, i = 0: a lone point shows as a dot).
    const auto drawPiece = [&](std::size_t i) {
      const bool segment = i > 0;
      const bool disc = segment ? (!roundCaps && i > 1) : roundCaps;
      if (!segment && !disc) return;
      const Vector2 a = points[segment ? i - 1 : i], b = points[i];
      const Vector2 da = device.Apply(a), db = device.Apply(b);
      if (!Finite(da) || !Finite(db) || !std::isfinite(reach)) return;
      const int x0 = std::clamp(int(std::floor(std::min(da.x, db.x) - reach)), 0, w);
      const int y0 = std::clamp(int(std::floor(std::min(da.y, db.y) - reach)), 0, h);
      const int x1 = std::clamp(int(std::ceil(std::max(da.x, db.x) + reach)), 0, w);
      const int y1 = std::clamp(int(std::ceil(std::max(da.y, db.y) + reach)), 0, h);
      if (x1 <= x0 || y1 <= y0) return;
      ++layer._pieces;

      ClearBox(piece, x0, y0, x1, y1);
      cairo_save(cr.get());
      cairo_rectangle(cr.get(), x0, y0, x1 - x0, y1 - y0);
      cairo_clip(cr.get());
      cairo_set_matrix(cr.get(), &m);
      if (segment) {
        cairo_move_to(cr.get(), a.x, a.y);
        cairo_line_to(cr.get(), b.x, b.y);
        cairo_stroke(cr.get());
      }
      if (disc) {
        cairo_new_sub_path(cr.get());
        cairo_arc(cr.get(), a.x, a.y, half, 0, 2 * std::numbers::pi);
        cairo_fill(cr.get());
      }
      cairo_restore(cr.get());
      cairo_surface_flush(piece);

      // Coverage of the union, taken as the larger of the two: independent of drawing order. Each
      // tile the piece inks is marked for the blend.
      constexpr int T = PolylineLayer::kTile;
      for (int y = y0; y < y1; ++y) {
        const unsigned char* src = pieceData + std::size_t(y) * std::size_t(stride);
        unsigned char* dst = coverageData + std::size_t(y) * std::size_t(stride);
        unsigned char* tiles = layer._tiles.data() + std::size_t(y / T) * std::size_t(layer._tileColumns);
        for (int tx = x0 / T; tx * T < x1; ++tx) {
          const int xa = std::max(x0, tx * T), xb = std::min(x1, (tx + 1) * T);
          unsigned char ink = 0;
          for (int x = xa; x < xb; ++x) {
            ink |= src[x];
            dst[x] = std::max(dst[x], src[x]);
          }
          if (ink != 0 && tiles[tx] == 0) {
            tiles[tx] = 1;
            ++layer._inkedTiles;
          }
        }
      }
      cairo_surface_mark_dirty_rectangle(coverage, x0, y0, x1 - x0, y1 - y0);
      PolylineLayer::Box& box = layer._box;
      if (box.Empty()) {
        box = {x0, y0, x1, y1};
      } else {
        box = {std::min(box.x0, x0), std::min(box.y0, y0), std::max(box.x1, x1), std::max(box.y1, y1)};
      }
    };
    cairo_surface_flush(coverage);
    for (std::size_t i = layer._drawn; i < points.size(); ++i) drawPiece(i);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      Log::Error(std::string("PolylineLayer: ") + cairo_status_to_string(cairo_status(cr.get())) +
                 "; the line starts over next frame");
      layer._stale = true;
    }
    layer._drawn = points.size();
    layer._lastDrawn = points.back();
  }

  const PolylineLayer::Box& b = layer._box;
  if (color.a <= 0.0f || b.Empty()) return;
  const Rect box{float(b.x0), float(b.y0), float(b.x1 - b.x0), float(b.y1 - b.y0)};
  const Rect clip = _layers.empty() ? _deviceBounds : _layers.back().bounds;
  if (clip.IsEmpty() || !box.Overlaps(clip)) {
    ++_stats.culled;
    return;
  }
  ++_stats.draws;
  cairo_save(_cr);
  cairo_identity_matrix(_cr);
  // Clip to the runs of inked tiles inside the box: the blend never visits ink-free pixels, and
  // outside these tiles the coverage is zero, so the pixels are those of blending the whole layer.
  constexpr int T = PolylineLayer::kTile;
  const int tx0 = b.x0 / T, tx1 = (b.x1 - 1) / T;
  for (int ty = b.y0 / T; ty <= (b.y1 - 1) / T; ++ty) {
    const unsigned char* tiles = layer._tiles.data() + std::size_t(ty) * std::size_t(layer._tileColumns);
    for (int tx = tx0; tx <= tx1; ++tx) {
      if (tiles[tx] == 0) continue;
      int end = tx;
      while (end < tx1 && tiles[end + 1] != 0) ++end;
      const int x = tx * T, y = ty * T;
      cairo_rectangle(_cr, x, y, std::min((end + 1) * T, w) - x, std::min(y + T, h) - y);
      tx = end;
    }
  }
  cairo_clip(_cr);
  Solid(color);
  cairo_mask_surface(_cr, layer._coverage.Get(), 0, 0);
  cairo_restore(_cr);
}

}  // namespace dm
