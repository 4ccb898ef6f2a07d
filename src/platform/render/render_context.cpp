// Cairo implementation of the drawing calls, clip stack and picture/text resolution.
#include "platform/render/render_context.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/log.h"
#include "platform/render/pixel_format.h"

namespace dm {

namespace {

constexpr double kPi = std::numbers::pi;
// Slack for rounding in uv sums: an edge at 1.00005 still counts as inside the picture and does
// not switch the pattern to repeating.
constexpr float kUvEpsilon = 1e-4f;

bool Finite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// Compares bytes, not floats, so 0.999 counts as white and needs no tinted copy. Alpha is left out
// because the draws apply it separately when they paint.
bool IsWhite(const Color& c) { return ToByte(c.r) == 255 && ToByte(c.g) == 255 && ToByte(c.b) == 255; }

// The sprite's own sub-rectangle with the draw's uv rectangle applied inside it.
Rect Compose(const Rect& outer, const Rect& inner) {
  // With outer {0.5, 0, 0.5, 1} and inner {0.5, 0, 0.5, 1} the result is x = 0.5 + 0.5 * 0.5 =
  // 0.75 and w = 0.25, the last quarter of the picture.
  return {outer.x + inner.x * outer.w, outer.y + inner.y * outer.h, inner.w * outer.w, inner.h * outer.h};
}

bool NeedsRepeat(const Rect& uv) {
  return uv.x < -kUvEpsilon || uv.y < -kUvEpsilon || uv.XMax() > 1 + kUvEpsilon || uv.YMax() > 1 + kUvEpsilon;
}

// Texture ids and generations folded into one key, in a range raster ids never reach.
std::uint64_t TextureTintKey(const Texture& t) {
  // The generation is part of the key so that a tinted copy made from older pixels is not found
  // again once the texture's generation has moved on.
  return (1ull << 63) | ((t.Id() & 0x7FFFFFull) << 40) | (t.Generation() & 0xFFFFFFFFFFull);
}

}  // namespace

// The flip matrix turns y-up coordinates into Cairo's top-down rows: on a target 720 high, y = 0
// maps to 720 and y = 720 maps to 0.
RenderContext::RenderContext(Framebuffer& target, ImageCache& images, TextLayoutCache& text)
    : _target(target),
      _images(images),
      _text(text),
      _cr(cairo_create(target.Surface())),
      _flip(1, 0, 0, -1, 0, float(target.Height())),
      _deviceBounds(0, 0, float(target.Width()), float(target.Height())) {
  _transforms.reserve(32);
  // This root entry stays for the context's whole life, so _transforms.back() is valid even with
  // nothing pushed.
  _transforms.push_back(Matrix2D::Identity());
  _layers.reserve(16);
  // Slightly coarser curve flattening than Cairo's default: invisible, and cheaper arcs.
  cairo_set_tolerance(_cr, 0.2);
}

// Layers still open are popped first, so that a group left open is blended into the target instead
// of being lost. Each pop passes the top layer's own kind, which avoids the out-of-order message.
// The status is read before the context is destroyed; Cairo keeps its first error, so one check
// here covers the whole frame.
RenderContext::~RenderContext() {
  while (!_layers.empty()) PopLayer(_layers.back().kind);
  const cairo_status_t status = cairo_status(_cr);
  if (status != CAIRO_STATUS_SUCCESS) Log::Error(std::string("Render error: ") + cairo_status_to_string(status));
  cairo_destroy(_cr);
}

// ---------------------------------------------------------------------------- transforms

void RenderContext::PushTransform(const Matrix2D& local) { _transforms.push_back(_transforms.back() * local); }

void RenderContext::PopTransform() {
  // The root identity must not be popped, since PushTransform and the draws read back() without
  // checking for an empty stack.
  if (_transforms.size() <= 1) {
    Log::Error("RenderContext: PopTransform without a matching PushTransform");
    return;
  }
  _transforms.pop_back();
}

// Replaces Cairo's matrix instead of multiplying into it. The transform stack lives in
// _transforms, so a draw that uses local coordinates has to call this before it builds its path or
// sets a pattern.
void RenderContext::ApplyMatrix(const Matrix2D& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
  cairo_set_matrix(_cr, &cm);
}

Rect RenderContext::DeviceBounds(const Rect& rect) const { return TransformBounds(DeviceMatrix(), rect); }

// Returns true when the draw should be skipped, and counts the call as either culled or drawn. It
// therefore belongs last in a condition: draws refused for other reasons, such as zero alpha, do
// not reach the counters.
bool RenderContext::Cull(const Rect& rect) {
  // A singular transform would put Cairo into a sticky error state; such an element is invisible.
  if (rect.IsEmpty() || !Finite(rect) || !DeviceMatrix().IsInvertible()) {
    ++_stats.culled;
    return true;
  }
  // The innermost layer is enough: a clip stores its intersection with the parent's bounds, and an
  // opacity layer copies them or empties them.
  const Rect clip = _layers.empty() ? _deviceBounds : _layers.back().bounds;
  if (clip.IsEmpty() || !DeviceBounds(rect).Overlaps(clip)) {
    ++_stats.culled;
    return true;
  }
  ++_stats.draws;
  return false;
}

// The same test as Cull without touching the counters, so callers can ask before they prepare a
// draw. Inside a fully transparent opacity layer the bounds are empty and the answer is false.
bool RenderContext::IsVisible(const Rect& rect) const {
  if (rect.IsEmpty() || !Finite(rect) || !DeviceMatrix().IsInvertible()) return false;
  const Rect clip = _layers.empty() ? _deviceBounds : _layers.back().bounds;
  return !clip.IsEmpty() && DeviceBounds(rect).Overlaps(clip);
}

Rect RenderContext::ClipBounds() const {
  const Rect d = _layers.empty() ? _deviceBounds : _layers.back().bounds;
  // Turns top-down device rows back into y-up coordinates. On a target 720 high, a clip at device
  // y = 100 with height 50 has its lower edge at 720 - 150 = 570.
  return {d.x, float(_target.Height()) - d.YMax(), d.w, d.h};
}

// ---------------------------------------------------------------------------- clips, layers

void RenderContext::PushClip(const Rect& rect) {
  // The bounds start empty and stay so for an empty, non-finite or singular clip, which makes Cull
  // reject everything inside. The layer is pushed even then, so that the matching PopClip finds
  // it.
  Layer layer{Layer::Kind::Clip, {}, 1.0f, false};
  if (_record) {
    _record->Begin(DrawOp::Clip, DeviceMatrix());
    _record->Put(rect);
  }
  const Rect parent = _layers.empty() ? _deviceBounds : _layers.back().bounds;
  if (!rect.IsEmpty() && Finite(rect) && DeviceMatrix().IsInvertible() && !parent.IsEmpty()) {
    // For a rotated clip this is the upright box around it, good enough for culling. The exact
    // shape comes from Cairo's clip below and from the stored corners.
    layer.bounds = parent.Intersect(DeviceBounds(rect));
  }
  if (!layer.bounds.IsEmpty()) {
    // The corners are kept in device pixels for FillRampDirectly, which writes to the target's
    // memory and so is not held back by Cairo's clip.
    const Matrix2D m = DeviceMatrix();
    layer.corners = {m.Apply({rect.x, rect.y}), m.Apply({rect.XMax(), rect.y}), m.Apply({rect.XMax(), rect.YMax()}),
                     m.Apply({rect.x, rect.YMax()})};
  }
  // Cairo's state is saved only when there is a clip to set, and the saved flag tells PopLayer
  // whether a restore is due. Cairo clips can only shrink, so the save is what allows the clip to
  // be undone.
  if (!layer.bounds.IsEmpty() && !_record) {
    cairo_save(_cr);
    ApplyMatrix(DeviceMatrix());
    cairo_rectangle(_cr, rect.x, rect.y, rect.w, rect.h);
    cairo_clip(_cr);
    layer.saved = true;
  }
  _layers.push_back(layer);
}

void RenderContext::PopClip() { PopLayer(Layer::Kind::Clip); }

void RenderContext::PushOpacity(float alpha) {
  // A NaN or infinite alpha counts as fully opaque; other values are limited to 0–1. The recording
  // below stores this corrected value.
  const float a = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
  Layer layer{Layer::Kind::Opacity, _layers.empty() ? _deviceBounds : _layers.back().bounds, a, false};
  if (_record) {
    _record->Begin(DrawOp::Opacity, DeviceMatrix());
    _record->Put(a);
  }
  if (a <= 0.0f) {
    layer.bounds = {};  // nothing inside can show: every draw is culled, no group is made
  } else if (a < 1.0f && !layer.bounds.IsEmpty() && !_record) {
    // The contents are drawn into a group and faded once as a whole. Fading each draw instead
    // would let overlapping shapes show through one another. At alpha 1 the layer is pushed
    // without a group, as there is nothing to fade.
    cairo_push_group(_cr);
    layer.saved = true;
  }
  _layers.push_back(layer);
}

void RenderContext::PopOpacity() { PopLayer(Layer::Kind::Opacity); }

// Removes the top layer even when its kind is not the one asked for, and undoes it by its own
// kind. A mismatched pop is thus logged, but Cairo's save and group nesting stays balanced.
void RenderContext::PopLayer(Layer::Kind kind) {
  if (_layers.empty()) {
    Log::Error(kind == Layer::Kind::Clip ? "RenderContext: PopClip without a matching PushClip"
                                         : "RenderContext: PopOpacity without a matching PushOpacity");
    return;
  }
  // A copy, because the element is gone after pop_back and its fields are still needed.
  const Layer top = _layers.back();
  if (top.kind != kind) Log::Error("RenderContext: clip and opacity pushes popped out of order");
  _layers.pop_back();
  if (_record) _record->Put(top.kind == Layer::Kind::Clip ? DrawOp::PopClip : DrawOp::PopOpacity);
  if (!top.saved) return;
  if (top.kind == Layer::Kind::Clip) {
    cairo_restore(_cr);
  } else {
    // Popping the group also restores the state saved when it was pushed, so the paint is limited
    // by the clip that was in force at that moment.
    cairo_pop_group_to_source(_cr);
    cairo_paint_with_alpha(_cr, top.alpha);
  }
}

// ---------------------------------------------------------------------------- shapes

void RenderContext::Solid(const Color& c) { cairo_set_source_rgba(_cr, c.r, c.g, c.b, c.a); }

void RenderContext::FillCurrent(const Color& color) {
  Solid(color);
  cairo_fill(_cr);
}

void RenderContext::FillRect(const Rect& rect, const Color& color) {
  // While recording, the call is stored before any visibility or alpha test and nothing reaches
  // Cairo. The other draws with a Begin call follow the same pattern, and Touch reports the device
  // area the draw can reach.
  if (_record) {
    _record->Begin(DrawOp::FillRect, DeviceMatrix());
    _record->Touch(DeviceBounds(rect));
    _record->Put(rect);
    _record->Put(color);
    return;
  }
  // Alpha is tested before Cull so that a transparent fill leaves the statistics alone.
  if (color.a <= 0.0f || Cull(rect)) return;
  ApplyMatrix(DeviceMatrix());
  cairo_rectangle(_cr, rect.x, rect.y, rect.w, rect.h);
  FillCurrent(color);
}

void RenderContext::FillHorizontalGradient(const Rect& rect, std::span<const GradientStop> stops) {
  if (_record) {
    _record->Begin(DrawOp::Gradient, DeviceMatrix());
    _record->Touch(DeviceBounds(rect));
    _record->Put(rect);
    _record->PutAll(stops);
    return;
  }
  if (stops.empty() || Cull(rect)) return;
  // Cairo's gradient below is the fallback for when an opacity group is open; otherwise the ramp
  // has been dealt with here.
  if (FillRampDirectly(rect, stops)) return;
  ApplyMatrix(DeviceMatrix());
  // The axis lies in local space and runs only along x, so the equal y values do not matter and
  // the gradient turns with the rectangle.
  const PatternRef gradient = PatternRef::Adopt(cairo_pattern_create_linear(rect.x, 0, rect.XMax(), 0));
  for (const GradientStop& stop : stops) {
    const Color& c = stop.color;
    cairo_pattern_add_color_stop_rgba(gradient.Get(), std::clamp(stop.offset, 0.0f, 1.0f), c.r, c.g, c.b, c.a);
  }
  cairo_rectangle(_cr, rect.x, rect.y, rect.w, rect.h);
  // Cairo takes its own reference to the source, so the handle may let go of the gradient when the
  // method ends.
  cairo_set_source(_cr, gradient.Get());
  cairo_fill(_cr);
}

// Returns true when the fill is finished, including when clipping left nothing to draw, and false
// when the caller has to go through Cairo. It expects a rectangle that has passed Cull, because it
// divides by the width and inverts the matrix.
bool RenderContext::FillRampDirectly(const Rect& rect, std::span<const GradientStop> stops) {
  for (const Layer& layer : _layers) {
    // Inside a group Cairo draws to a temporary surface. Pixels written straight to the target
    // would escape the group's alpha and end up beneath its contents.
    if (layer.kind == Layer::Kind::Opacity && layer.saved) return false;
  }
  const Matrix2D m = DeviceMatrix();
  const Vector2 corners[4] = {m.Apply({rect.x, rect.y}), m.Apply({rect.XMax(), rect.y}),
                              m.Apply({rect.XMax(), rect.YMax()}), m.Apply({rect.x, rect.YMax()})};
  std::vector<Vector2> polygon(std::begin(corners), std::end(corners));
  for (const Layer& layer : _layers) {
    // Cutting the polygon by every open clip in turn stands in for Cairo's clip. Both shapes are
    // convex, so the result stays convex, as FillConvexRamp requires.
    if (layer.kind == Layer::Kind::Clip && !polygon.empty()) polygon = ClipConvexPolygon(polygon, layer.corners);
  }
  if (polygon.empty()) return true;
  // u runs from 0 at the rectangle's left edge to 1 at its right one: from device pixels back to
  // local x through the inverse transform.
  const Matrix2D toLocal = m.Inverse();
  // For a rectangle at x = 100, 200 wide, without scale or rotation, perPixel.x is 1 / 200 = 0.005
  // and atOrigin is -100 / 200 = -0.5. Device x = 200 then gives 1.0 - 0.5 = 0.5, the middle of
  // the ramp.
  const RampAxis axis{{toLocal.a / rect.w, toLocal.c / rect.w}, (toLocal.tx - rect.x) / rect.w};
  // Cairo may hold drawing that has not reached memory yet, so it is flushed before the pixels are
  // written by hand. MarkDirty afterwards belongs to the same contract: Cairo has to learn of the
  // changed pixels before it draws again.
  cairo_surface_flush(_target.Surface());
  FillConvexRamp(_target.Data(), _target.Width(), _target.Height(), _target.Stride(), polygon, axis,
                 RampTable::FromStops(stops));
  _target.MarkDirty();
  return true;
}

void RenderContext::StrokeRect(const Rect& rect, float width, const Color& color) {
  if (_record) {
    _record->Begin(DrawOp::StrokeRect, DeviceMatrix());
    _record->Touch(DeviceBounds(rect.Inset(-width / 2)));
    _record->Put(rect);
    _record->Put(width);
    _record->Put(color);
    return;
  }
  // The stroke straddles the outline, so the visible area is wider than the rectangle by half the
  // line width on each side: 2 units for a width of 4.
  if (color.a <= 0.0f || !(width > 0.0f) || Cull(rect.Inset(-width / 2))) return;
  ApplyMatrix(DeviceMatrix());
  cairo_rectangle(_cr, rect.x, rect.y, rect.w, rect.h);
  Solid(color);
  cairo_set_line_width(_cr, width);
  // The join stays set on the context between draws, and DrawPolyline leaves it round, so it is
  // set again here to get square corners.
  cairo_set_line_join(_cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(_cr);
}

void RenderContext::RoundedRectPath(const Rect& r, float radius) {
  // The radius is limited to half the shorter side so that the arcs cannot overlap: a 100 x 40
  // rectangle asked for radius 30 gets 20 and has semicircular ends.
  const double rad = std::clamp(double(radius), 0.0, std::min(r.w, r.h) / 2.0);
  if (rad <= 0.0) {
    cairo_rectangle(_cr, r.x, r.y, r.w, r.h);
    return;
  }
  const double x0 = r.x, y0 = r.y, x1 = r.XMax(), y1 = r.YMax();
  // Without a fresh sub-path, cairo_arc would draw a line from any current point to the first
  // arc's start.
  cairo_new_sub_path(_cr);
  // The four arcs follow increasing angle around the rectangle. Cairo joins each arc to the end of
  // the previous one with a straight line, which forms the sides, and closing the path adds the
  // last one.
  cairo_arc(_cr, x1 - rad, y0 + rad, rad, -kPi / 2, 0);
  cairo_arc(_cr, x1 - rad, y1 - rad, rad, 0, kPi / 2);
  cairo_arc(_cr, x0 + rad, y1 - rad, rad, kPi / 2, kPi);
  cairo_arc(_cr, x0 + rad, y0 + rad, rad, kPi, 3 * kPi / 2);
  cairo_close_path(_cr);
}

void RenderContext::FillRoundedRect(const Rect& rect, float radius, const Color& color) {
  if (_record) {
    _record->Begin(DrawOp::FillRoundedRect, DeviceMatrix());
    _record->Touch(DeviceBounds(rect));
    _record->Put(rect);
    _record->Put(radius);
    _record->Put(color);
    return;
  }
  if (color.a <= 0.0f || Cull(rect)) return;
  ApplyMatrix(DeviceMatrix());
  RoundedRectPath(rect, radius);
  FillCurrent(color);
}

void RenderContext::StrokeRoundedRect(const Rect& rect, float radius, float width, const Color& color) {
  if (_record) {
    _record->Begin(DrawOp::StrokeRoundedRect, DeviceMatrix());
    _record->Touch(DeviceBounds(rect.Inset(-width / 2)));
    _record->Put(rect);
    _record->Put(radius);
    _record->Put(width);
    _record->Put(color);
    return;
  }
  if (color.a <= 0.0f || !(width > 0.0f) || Cull(rect.Inset(-width / 2))) return;
  ApplyMatrix(DeviceMatrix());
  RoundedRectPath(rect, radius);
  Solid(color);
  cairo_set_line_width(_cr, width);
  cairo_stroke(_cr);
}

void RenderContext::FillEllipse(const Rect& rect, const Color& color) {
  if (_record) {
    _record->Begin(DrawOp::FillEllipse, DeviceMatrix());
    _record->Touch(DeviceBounds(rect));
    _record->Put(rect);
    _record->Put(color);
    return;
  }
  if (color.a <= 0.0f || Cull(rect)) return;
  // The path is a unit circle stretched to the rectangle: for 40 x 20 the scale is 20 and 10, so
  // (1, 0) lands on the middle of the right edge.
  ApplyMatrix(DeviceMatrix() * Matrix2D::Translation(rect.Center()) * Matrix2D::Scaling(rect.w / 2, rect.h / 2));
  cairo_new_sub_path(_cr);
  cairo_arc(_cr, 0, 0, 1, 0, 2 * kPi);
  FillCurrent(color);
}

void RenderContext::StrokeEllipse(const Rect& rect, float width, const Color& color) {
  if (_record) {
    _record->Begin(DrawOp::StrokeEllipse, DeviceMatrix());
    _record->Touch(DeviceBounds(rect.Inset(-width / 2)));
    _record->Put(rect);
    _record->Put(width);
    _record->Put(color);
    return;
  }
  if (color.a <= 0.0f || !(width > 0.0f) || Cull(rect.Inset(-width / 2))) return;
  // The stretched matrix serves only to build the path. Cairo keeps path points in device space,
  // so changing the matrix before the stroke does not move them.
  ApplyMatrix(DeviceMatrix() * Matrix2D::Translation(rect.Center()) * Matrix2D::Scaling(rect.w / 2, rect.h / 2));
  cairo_new_sub_path(_cr);
  cairo_arc(_cr, 0, 0, 1, 0, 2 * kPi);
  // The line width is read in the space current at stroke time: the unscaled local space.
  ApplyMatrix(DeviceMatrix());
  Solid(color);
  cairo_set_line_width(_cr, width);
  cairo_stroke(_cr);
}

void RenderContext::FillCircle(Vector2 center, float radius, const Color& color) {
  // Written as a negated comparison so that a NaN radius is refused along with zero and negative
  // ones. This happens before recording, so such a circle is not recorded either.
  if (!(radius > 0.0f)) return;
  FillEllipse(Rect::FromCenter(center, {2 * radius, 2 * radius}), color);
}

void RenderContext::DrawPolyline(std::span<const Vector2> points, float width, const Color& startColor,
                                 const Color& endColor, bool roundCaps) {
  if (_record) {
    _record->Begin(DrawOp::Polyline, DeviceMatrix());
    if (!points.empty()) {
      Vector2 lo = points[0], hi = points[0];
      for (const Vector2& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      // The box grows by half the line width plus one unit, so a width of 4 adds 3 units on each
      // side.
      _record->Touch(DeviceBounds(Rect::FromMinMax(lo, hi).Inset(-width / 2 - 1)));
    }
    _record->PutAll(points);
    _record->Put(width);
    _record->Put(startColor);
    _record->Put(endColor);
    _record->Put(roundCaps);
    return;
  }
  // A single point draws nothing here, even with round caps. The line is skipped for its colour
  // only when both ends are transparent, since a fade from or to nothing still shows.
  if (points.size() < 2 || !(width > 0.0f) || (startColor.a <= 0.0f && endColor.a <= 0.0f)) return;
  Vector2 lo = points[0], hi = points[0];
  for (const Vector2& p : points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const float half = width / 2;
  // The half width has to be added before culling: a perfectly horizontal or vertical line has a
  // box with no height or width, which Cull would reject as empty.
  if (Cull(Rect::FromMinMax(lo - Vector2{half, half}, hi + Vector2{half, half}))) return;
  ApplyMatrix(DeviceMatrix());
  cairo_set_line_width(_cr, width);
  cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);

  // Cumulative length decides where along the gradient each point sits.
  _scratch.resize(points.size());
  _scratch[0] = 0.0f;
  // Points 3 and then 4 units apart give 0, 3, 7. The colour thus follows distance along the line,
  // not the point index, and stays even when the points are unevenly spaced.
  for (std::size_t i = 1; i < points.size(); ++i) _scratch[i] = _scratch[i - 1] + Vector2::Distance(points[i - 1], points[i]);
  const float total = _scratch.back();

  // The test on total also protects colorAt below, which divides by it; it is zero when all points
  // coincide.
  if (startColor == endColor || total <= 0.0f) {
    // One path: no overlaps, so translucent lines stay even.
    cairo_set_line_cap(_cr, roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_move_to(_cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(_cr, points[i].x, points[i].y);
    Solid(startColor);
    cairo_stroke(_cr);
    return;
  }

  // Segments with butt ends, each with its own piece of the gradient; discs cover the joints.
  cairo_set_line_cap(_cr, CAIRO_LINE_CAP_BUTT);
  // With lengths 0, 3, 7 the middle point gets the colour 3 / 7 of the way from start to end.
  const auto colorAt = [&](std::size_t i) { return Color::Lerp(startColor, endColor, _scratch[i] / total); };
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vector2 p0 = points[i - 1], p1 = points[i];
    // Two equal points give a gradient no direction and a butt-ended segment no area, so the
    // segment is skipped. The discs at these points are still drawn below.
    if (_scratch[i] == _scratch[i - 1]) continue;
    const Color c0 = colorAt(i - 1), c1 = colorAt(i);
    cairo_move_to(_cr, p0.x, p0.y);
    cairo_line_to(_cr, p1.x, p1.y);
    // When the ends differ by no more than half a byte step, a gradient would look the same as its
    // middle colour, and a solid source is cheaper.
    if (c0.Near(c1, 0.5f / 255.0f)) {
      Solid(Color::Lerp(c0, c1, 0.5f));
      cairo_stroke(_cr);
    } else {
      const PatternRef gradient = PatternRef::Adopt(cairo_pattern_create_linear(p0.x, p0.y, p1.x, p1.y));
      cairo_pattern_add_color_stop_rgba(gradient.Get(), 0, c0.r, c0.g, c0.b, c0.a);
      cairo_pattern_add_color_stop_rgba(gradient.Get(), 1, c1.r, c1.g, c1.b, c1.a);
      cairo_set_source(_cr, gradient.Get());
      cairo_stroke(_cr);
    }
  }
  // With five points, round caps put discs on points 0 to 4. Butt caps use only the inner joints 1
  // to 3, so that the line ends stay flat.
  const std::size_t first = roundCaps ? 0 : 1;
  const std::size_t last = roundCaps ? points.size() : points.size() - 1;
  for (std::size_t i = first; i < last; ++i) {
    cairo_new_sub_path(_cr);
    cairo_arc(_cr, points[i].x, points[i].y, half, 0, 2 * kPi);
    FillCurrent(colorAt(i));
  }
}

// ---------------------------------------------------------------------------- pictures

bool RenderContext::ResolveTexture(const Texture& texture, const Color& tint, Source& out) {
  if (texture.Width() <= 0 || texture.Height() <= 0) return false;
  // An untinted texture is used directly and hold stays empty, so the texture itself has to live
  // until the draw is done.
  if (IsWhite(tint)) {
    out.surface = texture.Surface();
  } else {
    const Raster tinted = _images.Tinted(texture.Surface(), TextureTintKey(texture), tint);
    // Holds a reference to the tinted copy, so the raw surface pointer below stays valid for as
    // long as the Source does.
    out.hold = tinted.surface;
    out.surface = tinted.surface.Get();
  }
  out.width = texture.Width();
  out.height = texture.Height();
  return out.surface != nullptr;
}

bool RenderContext::Resolve(const Sprite& sprite, const Rect& rect, const Rect& uv, const Color& tint, Source& out) {
  if (sprite.texture) return ResolveTexture(*sprite.texture, tint, out);
  if (!sprite.image) return false;
  // Rasterise the whole picture at the size that maps its selected part 1:1 onto the device.
  const Matrix2D m = DeviceMatrix();
  // The lower limit avoids a division by zero and keeps a tiny uv part from asking for a boundless
  // raster. Mirrored parts have a negative size, hence the absolute value.
  const float uw = std::max(std::fabs(uv.w), 1e-4f), uh = std::max(std::fabs(uv.h), 1e-4f);
  // A rectangle 100 wide at scale 2 that shows half the picture needs 200 pixels for that half, so
  // the whole picture is made 200 / 0.5 = 400 wide.
  const double devW = double(m.ScaleX()) * std::fabs(rect.w) / uw;
  const double devH = double(m.ScaleY()) * std::fabs(rect.h) / uh;
  // Clamping comes before the conversion to int, as a huge value would not fit. Beyond 8192 the
  // raster is stretched when it is drawn.
  const int w = int(std::lround(std::clamp(devW, 1.0, 8192.0)));
  const int h = int(std::lround(std::clamp(devH, 1.0, 8192.0)));
  Raster raster = sprite.image->RasterAt(w, h);
  if (!IsWhite(tint)) raster = _images.Tinted(raster.surface.Get(), raster.id, tint);
  // Taken after tinting, so the reference is to the surface that is actually drawn.
  out.hold = raster.surface;
  out.surface = raster.surface.Get();
  // The raster's own size is passed on instead of w and h, because MakePattern and the aligned
  // copy measure in the surface's real pixels.
  out.width = raster.width;
  out.height = raster.height;
  return out.surface != nullptr;
}

PatternRef RenderContext::MakePattern(const Source& src, const Rect& rect, const Rect& uv) const {
  PatternRef owned = PatternRef::Adopt(cairo_pattern_create_for_surface(src.surface));
  cairo_pattern_t* pattern = owned.Get();
  // Local (y-up) point → source pixel (top row first), through the uv rectangle.
  const double W = src.width, H = src.height;
  cairo_matrix_t m;
  // Example: a 64 x 64 source, full uv and a rectangle {10, 20, 32, 32}. Column = 2 * x - 20, so x
  // from 10 to 42 covers 0 to 64. Row = 104 - 2 * y, so the lower edge y = 20 reads row 64 and the
  // upper edge y = 52 reads row 0. The rectangle's sizes are divisors and must not be zero.
  cairo_matrix_init(&m, W * uv.w / rect.w, 0, 0, -H * uv.h / rect.h, W * (uv.x - uv.w * rect.x / rect.w),
                    H * (1.0 - uv.y + uv.h * rect.y / rect.h));
  cairo_pattern_set_matrix(pattern, &m);
  // Padding repeats the border pixels, so bilinear filtering at the edges does not mix in
  // transparency from outside the picture.
  cairo_pattern_set_extend(pattern, NeedsRepeat(uv) ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  return owned;
}

void RenderContext::PaintPattern(const PatternRef& pattern, const Rect& rect, float alpha) {
  // Cairo fixes a pattern to the matrix current when it becomes the source, so ApplyMatrix must
  // have run before this call.
  cairo_set_source(_cr, pattern.Get());
  if (alpha >= 1.0f) {
    cairo_rectangle(_cr, rect.x, rect.y, rect.w, rect.h);
    cairo_fill(_cr);
  } else {
    cairo_save(_cr);
    cairo_rectangle(_cr, rect.x, rect.y, rect.w, rect.h);
    // cairo_fill takes no alpha, while cairo_paint_with_alpha covers the whole clip. The rectangle
    // therefore becomes a temporary clip, removed again by the restore.
    cairo_clip(_cr);
    cairo_paint_with_alpha(_cr, alpha);
    cairo_restore(_cr);
  }
}

void RenderContext::DrawSprite(const Sprite& sprite, const Rect& rect, const Color& tint, const Rect& uvRect) {
  if (_record) {
    _record->Begin(DrawOp::Sprite, DeviceMatrix());
    _record->Touch(DeviceBounds(rect));
    _record->PutSprite(sprite);
    _record->Put(rect);
    _record->Put(tint);
    _record->Put(uvRect);
    return;
  }
  if (sprite.IsEmpty()) {
    // A sprite without a picture is drawn as a plain rectangle in the tint colour.
    FillRect(rect, tint);
    return;
  }
  // A zero uv size would make the pattern's matrix singular, which Cairo treats as an error.
  // Negative sizes pass and mirror the picture.
  if (tint.a <= 0.0f || uvRect.w == 0.0f || uvRect.h == 0.0f || Cull(rect)) return;
  const Rect uv = Compose(sprite.rect, uvRect);
  Source src;
  if (!Resolve(sprite, rect, uv, tint, src)) return;
  if (BlitIfPixelAligned(src, rect, uv, std::min(tint.a, 1.0f))) return;
  ApplyMatrix(DeviceMatrix());
  PaintPattern(MakePattern(src, rect, uv), rect, std::min(tint.a, 1.0f));
}

bool RenderContext::BlitIfPixelAligned(const Source& src, const Rect& rect, const Rect& uv, float alpha) {
  // A raster made at its device size, drawn upright and unscaled, is copied pixel for pixel at the
  // nearest whole-pixel position: no resampling, and pixman's fast compositing path.
  if (uv.x != 0.0f || uv.y != 0.0f || uv.w != 1.0f || uv.h != 1.0f) return false;
  const Matrix2D m = DeviceMatrix();
  // Upright drawing has a negative d, because local y points up and device rows run down. A
  // non-zero b or c means rotation or skew, and other signs mean mirroring; those need the
  // resampling path.
  if (m.b != 0.0f || m.c != 0.0f || !(m.a > 0.0f) || !(m.d < 0.0f)) return false;
  const Rect device = DeviceBounds(rect);
  // Raster sizes are whole pixels, so a small difference is expected: a sprite 100.4 wide gets a
  // raster of 100 and is still copied. A difference above 0.75 goes through the pattern instead.
  if (std::fabs(device.w - float(src.width)) > 0.75f || std::fabs(device.h - float(src.height)) > 0.75f) return false;
  const double x = std::round(device.x), y = std::round(device.y);
  cairo_save(_cr);
  cairo_identity_matrix(_cr);
  // The identity matrix is set first, so x and y count device pixels here. One source pixel then
  // falls on one target pixel, and nearest filtering copies it unchanged.
  cairo_set_source_surface(_cr, src.surface, x, y);
  cairo_pattern_set_filter(cairo_get_source(_cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(_cr, x, y, src.width, src.height);
  if (alpha >= 1.0f) {
    cairo_fill(_cr);
  } else {
    cairo_clip(_cr);
    cairo_paint_with_alpha(_cr, alpha);
  }
  cairo_restore(_cr);
  ++_stats.draws;
  return true;
}

void RenderContext::DrawTexture(const Texture& texture, const Rect& rect, const Color& tint, const Rect& uvRect) {
  if (_record) {
    _record->Begin(DrawOp::Texture, DeviceMatrix());
    _record->Touch(DeviceBounds(rect));
    _record->PutTexture(texture);
    _record->Put(rect);
    _record->Put(tint);
    _record->Put(uvRect);
    return;
  }
  if (tint.a <= 0.0f || uvRect.w == 0.0f || uvRect.h == 0.0f || Cull(rect)) return;
  Source src;
  if (!ResolveTexture(texture, tint, src)) return;
  // The matrix has to be in place before PaintPattern sets the source, as the pattern maps from
  // local coordinates.
  ApplyMatrix(DeviceMatrix());
  PaintPattern(MakePattern(src, rect, uvRect), rect, std::min(tint.a, 1.0f));
}

void RenderContext::MaskInRect(const PatternRef& mask, const Rect& rect) {
  // Padded mask clipped to the rectangle: a stretched mask keeps crisp outer edges instead of
  // fading out over half a texel.
  cairo_save(_cr);
  cairo_rectangle(_cr, rect.x, rect.y, rect.w, rect.h);
  cairo_clip(_cr);
  // Paints the current source through the mask's alpha. The caller must have set both the source
  // and the local matrix before calling this method.
  cairo_mask(_cr, mask.Get());
  cairo_restore(_cr);
}

void RenderContext::DrawFramebuffer(const Framebuffer& source, const Rect& rect, float alpha, const Rect& uvRect) {
  if (_record) {
    // The other framebuffer's pixels are not stored in the recording; it is only marked as
    // changing.
    _record->MarkChanging();
    return;
  }
  // Drawing the target into itself is refused, since the same pixels would be read and written at
  // once.
  if (!(alpha > 0.0f) || &source == &_target || uvRect.w == 0.0f || uvRect.h == 0.0f || Cull(rect)) return;
  const Source src{source.Surface(), {}, source.Width(), source.Height()};
  ApplyMatrix(DeviceMatrix());
  PaintPattern(MakePattern(src, rect, uvRect), rect, std::min(alpha, 1.0f));
}

void RenderContext::DrawMasked(const Texture& mask, const Rect& rect, const Color& color) {
  if (_record) {
    _record->Begin(DrawOp::Masked, DeviceMatrix());
    _record->Touch(DeviceBounds(rect));
    _record->PutTexture(mask);
    _record->Put(rect);
    _record->Put(color);
    return;
  }
  if (color.a <= 0.0f || mask.Width() <= 0 || mask.Height() <= 0 || Cull(rect)) return;
  ApplyMatrix(DeviceMatrix());
  // The mask is borrowed, not held: the texture is the caller's and outlives this call.
  const Source m{mask.Surface(), {}, mask.Width(), mask.Height()};
  Solid(color);
  MaskInRect(MakePattern(m, rect, {0, 0, 1, 1}), rect);
}

void RenderContext::DrawMasked(const Texture& mask, const Sprite& sprite, const Rect& rect, const Color& tint) {
  if (_record) {
    _record->Begin(DrawOp::MaskedSprite, DeviceMatrix());
    _record->Touch(DeviceBounds(rect));
    _record->PutTexture(mask);
    _record->PutSprite(sprite);
    _record->Put(rect);
    _record->Put(tint);
    return;
  }
  if (sprite.IsEmpty()) {
    DrawMasked(mask, rect, tint);
    return;
  }
  if (tint.a <= 0.0f || mask.Width() <= 0 || mask.Height() <= 0 || Cull(rect)) return;
  Source src;
  if (!Resolve(sprite, rect, sprite.rect, tint, src)) return;
  ApplyMatrix(DeviceMatrix());
  const Source m{mask.Surface(), {}, mask.Width(), mask.Height()};
  const PatternRef source = MakePattern(src, rect, sprite.rect);
  // cairo_mask has no alpha argument. For a translucent tint the masked sprite is first drawn at
  // full strength into a group, and the group is then painted with the tint's alpha.
  if (tint.a < 1.0f) cairo_push_group(_cr);
  cairo_set_source(_cr, source.Get());
  // Sprite and mask are mapped to the same rectangle separately, so their pixel sizes may differ.
  MaskInRect(MakePattern(m, rect, {0, 0, 1, 1}), rect);
  if (tint.a < 1.0f) {
    cairo_pop_group_to_source(_cr);
    cairo_paint_with_alpha(_cr, tint.a);
  }
}

void RenderContext::DrawSpriteThroughMask(const Sprite& sprite, const Rect& rect, const AlphaMask& mask, int maskX,
                                          int maskY, std::span<const DeviceBox> boxes, float alpha) {
  if (_record) {
    // The mask changes from frame to frame, but never reaches past the sprite's rectangle.
    _record->MarkChanging(false);
    _record->Touch(DeviceBounds(rect));
    return;
  }
  if (boxes.empty() || sprite.IsEmpty() || !(alpha > 0.0f) || !mask.Surface() || Cull(rect)) return;
  Source src;
  // Resolved with white, as this draw has no tint; alpha is applied at the end.
  if (!Resolve(sprite, rect, sprite.rect, Color::White(), src)) return;
  cairo_save(_cr);
  const Rect device = DeviceBounds(rect);
  const Matrix2D m = DeviceMatrix();
  // The same conditions as in BlitIfPixelAligned, with the sprite's own part of the picture
  // required to be the whole of it.
  const bool aligned = m.b == 0.0f && m.c == 0.0f && m.a > 0.0f && m.d < 0.0f && sprite.rect == Rect{0, 0, 1, 1} &&
                       std::fabs(device.w - float(src.width)) <= 0.75f && std::fabs(device.h - float(src.height)) <= 0.75f;
  PatternRef pattern;
  if (aligned) {
    // A raster at its device size copies pixel for pixel: compositing's fast path, no resampling.
    cairo_identity_matrix(_cr);
    cairo_set_source_surface(_cr, src.surface, std::round(device.x), std::round(device.y));
    cairo_pattern_set_filter(cairo_get_source(_cr), CAIRO_FILTER_NEAREST);
  } else {
    ApplyMatrix(m);
    pattern = MakePattern(src, rect, sprite.rect);
    cairo_set_source(_cr, pattern.Get());  // the pattern keeps this user space from here on
    cairo_identity_matrix(_cr);
  }
  // Cairo does not include the path in its saved state, so anything left from before would
  // otherwise become part of the clip.
  cairo_new_path(_cr);
  for (const DeviceBox& b : boxes) {
    // The boxes are joined into one clip, which limits the work to them. If all of them are empty,
    // the path is empty and the clip lets nothing through.
    if (!b.IsEmpty()) cairo_rectangle(_cr, b.x, b.y, b.w, b.h);
  }
  cairo_clip(_cr);
  if (alpha < 1.0f) cairo_push_group(_cr);
  // The mask is placed in device pixels, which is why both branches above end with the identity
  // matrix. Outside its surface the mask counts as transparent.
  cairo_mask_surface(_cr, mask.Surface(), maskX, maskY);
  if (alpha < 1.0f) {
    cairo_pop_group_to_source(_cr);
    cairo_paint_with_alpha(_cr, alpha);
  }
  cairo_restore(_cr);
}

void RenderContext::DrawSpriteWithOutline(const Sprite& sprite, const Rect& rect, const Outline& outline,
                                          const Color& tint, const Rect& uvRect) {
  if (_record) {
    _record->Begin(DrawOp::SpriteOutline, DeviceMatrix());
    // The larger of the two distances is used on all sides: an offset of (2, -3) grows the area by
    // 3.
    _record->Touch(DeviceBounds(rect.Inset(-std::max(std::fabs(outline.distance.x), std::fabs(outline.distance.y)))));
    _record->PutSprite(sprite);
    _record->Put(rect);
    _record->Put(outline);
    _record->Put(tint);
    _record->Put(uvRect);
    return;
  }
  // The outline fades with the sprite: an outline alpha of 0.5 under a tint alpha of 0.5 gives
  // 0.25.
  const float alpha = outline.color.a * tint.a;
  if (alpha > 0.0f && !sprite.IsEmpty() && uvRect.w != 0.0f && uvRect.h != 0.0f) {
    const Rect uv = Compose(sprite.rect, uvRect);
    const Vector2 d = outline.distance;
    // The outline is made of four copies shifted diagonally, drawn beneath the sprite itself.
    const Vector2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    const Color color = outline.color.WithAlpha(alpha);
    for (const Vector2& o : offsets) {
      // The picture's alpha is the mask; the outline colour fills its silhouette.
      ScopedTransform shift(*this, Matrix2D::Translation(o));
      // Skips only this copy, as another offset may still be visible. The scoped transform is
      // undone at the end of each pass, also on continue.
      if (Cull(rect)) continue;
      Source src;
      // White is enough, because only the picture's alpha is used as the mask and the colour comes
      // from the source.
      if (!Resolve(sprite, rect, uv, Color::White(), src)) continue;
      ApplyMatrix(DeviceMatrix());
      Solid(color);
      MaskInRect(MakePattern(src, rect, uv), rect);
    }
  } else if (sprite.IsEmpty() && alpha > 0.0f) {
    const Vector2 d = outline.distance;
    const Vector2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    for (const Vector2& o : offsets) FillRect(rect.Offset(o), outline.color.WithAlpha(alpha));
  }
  // Drawn last, so the picture covers the inner part of the outline copies.
  DrawSprite(sprite, rect, tint, uvRect);
}

// ---------------------------------------------------------------------------- text

void RenderContext::DrawLayout(const TextLayout& layout, const Rect& rect, VerticalAlign valign,
                               HorizontalAlign halign, bool wrapped, const Color& color, Vector2 offset) {
  float y = 0.0f;  // from the rect's top edge, downwards
  // Text taller than its rectangle gives a negative y and spills evenly: a height of 60 in 40
  // starts 10 above the top edge and ends 10 below the bottom.
  if (valign == VerticalAlign::Middle) y = (rect.h - layout.height) / 2;
  if (valign == VerticalAlign::Bottom) y = rect.h - layout.height;
  float x = 0.0f;
  // A wrapped layout is made for the rectangle's width with this alignment already in it, so
  // shifting it here as well would align it twice.
  if (!wrapped) {
    if (halign == HorizontalAlign::Center) x = (rect.w - layout.width) / 2;
    if (halign == HorizontalAlign::Right) x = rect.w - layout.width;
  }
  const float blockW = wrapped ? rect.w : layout.width;
  // The block is in y-up coordinates: with the rectangle's top at 100, y = 10 and a height of 20,
  // its lower edge is at 70. It serves culling and recording only; the drawing position is set
  // separately.
  const Rect block{rect.x + x + offset.x, rect.YMax() - y - layout.height + offset.y, blockW, layout.height};
  if (_record) {
    // Glyphs may reach a little past the logical block (accents, overhangs).
    _record->Touch(DeviceBounds(block.Inset(-0.35f * layout.size)));
    return;
  }
  if (Cull(block)) return;
  // Content space: origin at the rect's top-left, y down, so Pango's lines read upright.
  ApplyMatrix(DeviceMatrix() * Matrix2D::Translation(rect.x, rect.YMax()) * Matrix2D::Scaling(1, -1));
  Solid(color);
  // The offset's y is subtracted because it points up while the content space here runs down.
  cairo_move_to(_cr, x + offset.x, y - offset.y);
  pango_cairo_show_layout(_cr, layout.layout);
  // Clears the current point set by cairo_move_to, so the next shape does not start from it.
  cairo_new_path(_cr);
}

void RenderContext::DrawText(const TextStyle& style, std::string_view text, const Rect& rect, TextAnchor anchor) {
  // An outline with zero alpha skips the outline passes, so plain text shares one path and one
  // recorded operation with outlined text.
  DrawTextWithOutline(style, text, rect, anchor, Outline{Color::Clear(), {}});
}

void RenderContext::DrawTextWithOutline(const TextStyle& style, std::string_view text, const Rect& rect,
                                        TextAnchor anchor, const Outline& outline) {
  // Unlike the other draws this does not return: the text's extent is known only after layout, so
  // DrawLayout reports the touched area and stops there.
  if (_record) {
    _record->Begin(DrawOp::Text, DeviceMatrix());
    _record->PutStyle(style);
    _record->PutText(text);
    _record->Put(rect);
    _record->Put(anchor);
    _record->Put(outline);
  }
  // A rectangle without width or height is allowed, since text can be placed at a point. With zero
  // width, wrapping is turned off below.
  if (text.empty() || style.color.a <= 0.0f || !Finite(rect) || rect.w < 0.0f || rect.h < 0.0f) return;
  const HorizontalAlign halign = HorizontalOf(anchor);
  const VerticalAlign valign = VerticalOf(anchor);
  const bool wrapped = style.wrap && rect.w > 0.0f;
  // A positive minSize asks for a size fitted to the rectangle; otherwise the style's own size is
  // used.
  const float size = style.minSize > 0.0f ? _text.FittedSize(style, text, rect.w, rect.h, halign) : style.size;
  const TextLayout& layout = _text.Get(style, text, wrapped ? rect.w : 0.0f, halign, size);
  const float outlineAlpha = outline.color.a * style.color.a;
  if (outlineAlpha > 0.0f) {
    const Vector2 d = outline.distance;
    const Vector2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    // The four outline copies share one layout and come first, so the text proper lies on top.
    for (const Vector2& o : offsets)
      DrawLayout(layout, rect, valign, halign, wrapped, outline.color.WithAlpha(outlineAlpha), o);
  }
  DrawLayout(layout, rect, valign, halign, wrapped, style.color, {});
}

Vector2 RenderContext::MeasureText(const TextStyle& style, std::string_view text, float maxWidth, TextAnchor anchor) {
  // Empty text measures zero in both directions without asking the layout cache.
  if (text.empty()) return {};
  return _text.Measure(style, text, maxWidth, HorizontalOf(anchor));
}

}  // namespace dm
