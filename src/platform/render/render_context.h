// Immediate-mode 2D drawing into a Framebuffer: transforms, rotated clips, shapes, sprites, text.
//
// ---------------------------------------------------------------------------------------------
// The render layer at a glance (for widget and game code)
// ---------------------------------------------------------------------------------------------
// Value types (geometry.h): Vector2, Color (straight alpha, 0–1), Rect (x, y = lower-left corner,
// w, h), Matrix2D (A * B applies B first; Rotation in degrees, counter-clockwise positive).
//
// Coordinates. A RenderContext starts in SCREEN space: framebuffer pixels, origin at the
// LOWER-left corner, y up, exactly like pointer positions from the backend. Every drawing
// call takes its rectangle in the local space of the current transform. Pictures and text
// are drawn upright inside their rectangle: the top of the image/text is at rect.YMax().
// A canvas pushes its scale factor, each element pushes its local-to-parent transform:
//
//     RenderContext rc(framebuffer);                     // one per frame, cheap to make
//     rc.PushTransform(Matrix2D::Scaling(canvasScale, canvasScale));
//     rc.PushTransform(Matrix2D::TRS(position, rotationDeg, scale));
//     rc.FillRoundedRect({-100, -40, 200, 80}, 24, Color::FromHex(0xFFD6E0));
//     rc.DrawText(style, "Day 3", {-100, -40, 200, 80}, TextAnchor::MiddleCenter);
//     rc.PopTransform();
//     rc.PopTransform();
//
// Clips. PushClip(rect) clips everything until the matching PopClip to rect in the current
// local space, so a rotated element's clip is a rotated rectangle; nested clips intersect.
// IsVisible(rect) says whether anything of rect could show (use it to skip hidden list
// items). PushOpacity/PopOpacity draw a subtree into a layer and blend it at one alpha.
// Clip and opacity pushes must be popped in reverse order; transforms have their own stack.
// A rectangle with zero or negative width or height draws nothing (mirror with a transform).
// Mismatched pops are logged and ignored; the destructor unwinds whatever is left open.
//
// Pictures. Sprite (sprite.h) = an SVG/PNG file (loaded once through ImageCache) or a
// Texture, plus pivot and an optional 0–1 sub-rectangle. DrawSprite stretches the selected
// part over rect; tint multiplies every pixel (alpha included); uv selects a part in 0–1
// units (lower-left origin) and wraps outside 0–1, so scrolling uv.x tiles a stripe (the wrap
// repeats the whole source picture, so tile with sprites that show all of theirs). Files
// are rasterised once per device pixel size and reused while the size stays the same (a frame
// never parses SVG); a sprite with no file and no texture fills rect with the tint. A missing
// file logs one error line and shows a magenta checker.
//
// Textures (texture.h): CPU pixels with origin at the LOWER-left, SetPixels/Fill/… then
// Apply(); draws show the pixels of the last Apply; Texture::LoadPng reads a file into one.
// A Framebuffer with its own RenderContext serves as a render texture (DrawFramebuffer). ScreenCapture::Capture (screen_capture.h)
// copies the framebuffer into a new, applied Texture (call it after the frame is drawn).
// DrawMasked(mask, …) draws a colour or a sprite only where the mask texture has alpha.
//
// Text. TextStyle {family "DejaVu Sans" (Japanese falls back to "IPAexGothic"), size in local
// units, color, bold, wrap, minSize for shrink-to-fit, lineSpacing}. DrawText lays text out
// inside rect (wrapping at rect.w when style.wrap) and places it by the TextAnchor. Layouts
// are cached by text + style + width, so unchanged labels cost no shaping. MeasureText gives
// the logical size. DrawTextWithOutline/DrawSpriteWithOutline draw four offset copies in the
// outline colour beneath the original (Outline.distance, like a UI outline effect).
//
// Lines. DrawPolyline(points, width, startColor, endColor, roundCaps): colour runs from
// startColor at the first point to endColor at the last, by distance along the line.
// DrawPolylineLayer draws a one-colour line that grows between frames through a PolylineLayer
// (polyline_layer.h), which keeps what was drawn: a frame costs what was appended, not the length.
//
// All of this is main-thread only. Nothing here throws.
// ---------------------------------------------------------------------------------------------
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/render/alpha_mask.h"
#include "platform/render/draw_record.h"
#include "platform/render/framebuffer.h"
#include "platform/render/geometry.h"
#include "platform/render/image_cache.h"
#include "platform/render/pattern_ref.h"
#include "platform/render/ramp_fill.h"
#include "platform/render/sprite.h"
#include "platform/render/text_cache.h"
#include "platform/render/texture.h"

typedef struct _cairo cairo_t;

namespace dm {

class PolylineLayer;

// An outline drawn as four copies offset by (±distance.x, ±distance.y).
struct Outline {
  Color color{0, 0, 0, 0.5f};
  Vector2 distance{1, -1};
};

class RenderContext {
 public:
  struct Stats {
    int draws = 0;   // drawing calls that reached Cairo
    int culled = 0;  // drawing calls skipped because they were outside the clip
  };

  explicit RenderContext(Framebuffer& target, ImageCache& images = ImageCache::Shared(),
                         TextLayoutCache& text = TextLayoutCache::Shared());
  ~RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  Framebuffer& Target() { return _target; }
  // Dry run: every drawing call describes itself into `record` instead of drawing (clips and
  // transforms still apply, so IsVisible answers as in a real run). nullptr draws again.
  void SetRecord(DrawRecord* record) { _record = record; }
  bool Recording() const { return _record != nullptr; }
  int Width() const { return _target.Width(); }
  int Height() const { return _target.Height(); }
  const Stats& GetStats() const { return _stats; }

  // ---- transforms: current = current * local
  void PushTransform(const Matrix2D& local);
  void PopTransform();
  // Local space → screen space (y-up pixels).
  const Matrix2D& CurrentTransform() const { return _transforms.back(); }
  // Bounding box of a local rectangle in device pixels (top row first, as DeviceBox).
  Rect DeviceRect(const Rect& rect) const { return DeviceBounds(rect); }
  int TransformDepth() const { return int(_transforms.size()) - 1; }

  // ---- clips and layers
  void PushClip(const Rect& rect);
  void PopClip();
  void PushOpacity(float alpha);
  void PopOpacity();
  int LayerDepth() const { return int(_layers.size()); }
  // False when no pixel of rect (local space) can be visible under the current clips.
  bool IsVisible(const Rect& rect) const;
  // The current clip's bounding box in screen space (y-up).
  Rect ClipBounds() const;

  // ---- shapes
  void FillRect(const Rect& rect, const Color& color);
  // Fills rect with colours running left to right through `stops` (computed per pixel, so a
  // stretched or rotated band costs no picture sampling).
  void FillHorizontalGradient(const Rect& rect, std::span<const GradientStop> stops);
  void StrokeRect(const Rect& rect, float width, const Color& color);
  void FillRoundedRect(const Rect& rect, float radius, const Color& color);
  // The stroke is centred on the rectangle's edge.
  void StrokeRoundedRect(const Rect& rect, float radius, float width, const Color& color);
  void FillEllipse(const Rect& rect, const Color& color);
  // Same as FillEllipse.
  void DrawEllipse(const Rect& rect, const Color& color) { FillEllipse(rect, color); }
  void StrokeEllipse(const Rect& rect, float width, const Color& color);
  void FillCircle(Vector2 center, float radius, const Color& color);
  // Needs at least two points. Joints are round; the two ends are round when roundCaps.
  void DrawPolyline(std::span<const Vector2> points, float width, const Color& startColor,
                    const Color& endColor, bool roundCaps = true);
  // `points` are the whole line in local space; only those after the layer's drawn ones are
  // drawn, unless the transform, size, width or caps changed (then it starts over). Defined in
  // polyline_layer.cpp.
  void DrawPolylineLayer(PolylineLayer& layer, std::span<const Vector2> points, float width, const Color& color,
                         bool roundCaps = true);

  // ---- pictures
  void DrawSprite(const Sprite& sprite, const Rect& rect, const Color& tint = Color::White(),
                  const Rect& uvRect = {0, 0, 1, 1});
  void DrawTexture(const Texture& texture, const Rect& rect, const Color& tint = Color::White(),
                   const Rect& uvRect = {0, 0, 1, 1});
  // Another framebuffer used as a render texture (e.g. video frames drawn off screen). Only the
  // tint's alpha applies: its pixels change without notice, so no tinted copy can be cached.
  void DrawFramebuffer(const Framebuffer& source, const Rect& rect, float alpha = 1.0f,
                       const Rect& uvRect = {0, 0, 1, 1});
  // The texture, stretched over rect, is the mask: color shows where its alpha is set.
  void DrawMasked(const Texture& mask, const Rect& rect, const Color& color);
  void DrawMasked(const Texture& mask, const Sprite& sprite, const Rect& rect,
                  const Color& tint = Color::White());
  // The sprite over rect, seen only through `mask`, whose top-left pixel lies on device pixel
  // (maskX, maskY), and only inside `boxes` (device pixels): a cost that follows the boxes, not
  // the rect. `alpha` fades the whole.
  void DrawSpriteThroughMask(const Sprite& sprite, const Rect& rect, const AlphaMask& mask, int maskX, int maskY,
                             std::span<const DeviceBox> boxes, float alpha = 1.0f);
  void DrawSpriteWithOutline(const Sprite& sprite, const Rect& rect, const Outline& outline,
                             const Color& tint = Color::White(), const Rect& uvRect = {0, 0, 1, 1});

  // ---- text
  void DrawText(const TextStyle& style, std::string_view text, const Rect& rect,
                TextAnchor anchor = TextAnchor::MiddleCenter);
  void DrawTextWithOutline(const TextStyle& style, std::string_view text, const Rect& rect,
                           TextAnchor anchor, const Outline& outline);
  // Logical size in local units; maxWidth > 0 wraps there (when style.wrap).
  Vector2 MeasureText(const TextStyle& style, std::string_view text, float maxWidth = 0.0f,
                   TextAnchor anchor = TextAnchor::UpperLeft);

 private:
  struct Layer {
    enum class Kind { Clip, Opacity } kind;
    Rect bounds;         // device (top-down) clip bounding box while this layer is open
    float alpha = 1.0f;  // opacity layers
    bool saved = false;  // a Cairo save (clip) or group (opacity) is open for it
    std::array<Vector2, 4> corners{};  // clips: the clip rectangle's corners in device pixels
  };
  struct Source {
    cairo_surface_t* surface = nullptr;
    SurfaceRef hold;  // keeps a cached raster alive for the draw
    int width = 0, height = 0;
  };

  Matrix2D DeviceMatrix() const { return _flip * _transforms.back(); }
  void ApplyMatrix(const Matrix2D& m);
  bool Cull(const Rect& rect);
  Rect DeviceBounds(const Rect& rect) const;
  void RoundedRectPath(const Rect& rect, float radius);
  void Solid(const Color& color);
  void FillCurrent(const Color& color);
  // Resolves the sprite (file raster at device size, or texture) with tint rgb applied.
  bool Resolve(const Sprite& sprite, const Rect& rect, const Rect& uv, const Color& tint, Source& out);
  bool ResolveTexture(const Texture& texture, const Color& tint, Source& out);
  bool BlitIfPixelAligned(const Source& src, const Rect& rect, const Rect& uv, float alpha);
  PatternRef MakePattern(const Source& src, const Rect& rect, const Rect& uv) const;
  void PaintPattern(const PatternRef& pattern, const Rect& rect, float alpha);
  void MaskInRect(const PatternRef& mask, const Rect& rect);
  void DrawLayout(const TextLayout& layout, const Rect& rect, VerticalAlign valign, HorizontalAlign halign,
                  bool wrapped, const Color& color, Vector2 offset);
  void PopLayer(Layer::Kind kind);
  // Fills the device polygon of rect (inside every open clip) with the ramp, straight into the
  // target's pixels; false when a group is open, so the pixels would not reach the target.
  bool FillRampDirectly(const Rect& rect, std::span<const GradientStop> stops);

  Framebuffer& _target;
  ImageCache& _images;
  TextLayoutCache& _text;
  cairo_t* _cr = nullptr;
  DrawRecord* _record = nullptr;
  Matrix2D _flip;
  std::vector<Matrix2D> _transforms;
  std::vector<Layer> _layers;
  std::vector<float> _scratch;  // polyline lengths, reused between calls
  Rect _deviceBounds;           // whole framebuffer, top-down
  Stats _stats;
};

// RAII helpers for the stacks.
class ScopedTransform {
 public:
  ScopedTransform(RenderContext& rc, const Matrix2D& local) : _rc(rc) { _rc.PushTransform(local); }
  ~ScopedTransform() { _rc.PopTransform(); }
  ScopedTransform(const ScopedTransform&) = delete;
  ScopedTransform& operator=(const ScopedTransform&) = delete;

 private:
  RenderContext& _rc;
};

class ScopedClip {
 public:
  ScopedClip(RenderContext& rc, const Rect& rect) : _rc(rc) { _rc.PushClip(rect); }
  ~ScopedClip() { _rc.PopClip(); }
  ScopedClip(const ScopedClip&) = delete;
  ScopedClip& operator=(const ScopedClip&) = delete;

 private:
  RenderContext& _rc;
};

}  // namespace dm
