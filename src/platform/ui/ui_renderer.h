// The UI renderer: at the layout/render step it runs layout, then draws every active root canvas
// (by sort order; ties: camera canvases first) depth-first in sibling order into the framebuffer.
//
// For the app and the headless harness:
//   UIRenderer* r = UIRenderer::Current();
//   r->SetTarget(&backend.GetFramebuffer());   // draw into the backend's framebuffer, or
//   r->Target();                               // the renderer's own, sized to the Screen
// The screen size follows an external target's size every frame. After the layout/render step
// Target() holds this frame's pixels (end-of-frame routines and the present step read it).
// Masks clip their descendants (rotated rectangles too); a mask outside the clip skips its subtree.
//
// Frames redraw only what changed: a dry run first records what every graphic would draw and where.
// Graphics that record the same as in the last frames (background, card, picture, HUD…) are kept as
// one cached layer that is copied in, and only the moving ones (guide, stroke, confetti…) draw over
// it, as long as none of them reaches a kept graphic drawn after it. Any change to a widget, a
// picture, a text, a transform, the clear colour or the size changes the record: the pixels are
// always those of a full redraw.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/render/cached_layer.h"
#include "platform/render/draw_record.h"
#include "platform/render/framebuffer.h"
#include "platform/render/texture.h"
#include "platform/render/geometry.h"

namespace dm {

class Canvas;
class Graphic;
class RenderContext;
class SceneObject;

class UIRenderer : public EngineSystem {
 public:
  struct Stats {
    int canvases = 0;
    int graphics = 0;      // Draw calls made on graphics
    int skipped = 0;       // masked subtrees skipped as invisible
    int fromLayer = 0;     // graphics (counted in `graphics`) whose pixels came from the cached layer
    bool rebuilt = false;  // this frame drew the cached layer anew
  };

  explicit UIRenderer(Engine& engine);
  ~UIRenderer() override;
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  static UIRenderer* Current();

  Framebuffer& Target();
  // nullptr: back to the renderer's own framebuffer.
  void SetTarget(Framebuffer* target) { _external = target; }
  Color ClearColor() const { return _clearColor; }
  void SetClearColor(const Color& color) { _clearColor = color; }
  const Stats& LastStats() const { return _stats; }
  // Off: every frame clears and draws everything (the reference the cached frames must equal).
  void SetLayerCaching(bool on);
  bool LayerCaching() const { return _caching; }
  std::size_t CachedLayerBytes() const { return _layer.MemoryBytes(); }
  // Draws the scene as it stands as a full redraw into `into` (resized to the target's size),
  // leaving the cached layer and the stats alone: what every cached frame must equal.
  void DrawFullFrame(Framebuffer& into);

  // Layout then drawing; the layout/render step calls it, tests may call it directly.
  void RenderFrame();
  void OnLayoutAndRender() override { RenderFrame(); }

 private:
  // Which graphics a pass draws.
  struct Pass {
    bool dry = false;                          // record instead of drawing
    std::size_t next = 0;                      // index of the next graphic in drawing order
    const std::vector<bool>* select = nullptr; // draw only graphics whose flag equals `selected`
    bool selected = true;
  };

  void DrawCanvases(RenderContext& rc);
  void RecordFrame(Framebuffer& fb);
  void RestoreLayer(Framebuffer& fb);
  void NoteMovingReach(const Framebuffer& fb, bool overLayer);
  void DrawCanvas(RenderContext& rc, Canvas& canvas);
  void DrawObject(RenderContext& rc, SceneObject& object);
  void DrawGraphic(RenderContext& rc, Graphic& g, const Rect& rect);

  Engine& _engine;
  UIRenderer* _previous = nullptr;
  std::unique_ptr<Framebuffer> _own;
  Framebuffer* _external = nullptr;
  Color _clearColor = Color::FromHex(0xF6EEE3);  // warm pastel paper
  Stats _stats;
  std::vector<Canvas*> _canvases;
  bool _caching = true;
  Pass _pass;
  FrameRecord _frame;                 // this frame's dry run
  FrameRecord _lastFrame;             // the last frame's
  std::vector<bool> _lastMoving;      // graphics that changed between the last two frames
  std::vector<bool> _lastRecent;      // the last frame's MovedInEither
  std::vector<std::pair<Matrix2D, Rect>> _clips;  // mask clips open around the current object
  CachedLayer _layer;
  // What the target held after the last frame, when it was the layer with moving graphics over it.
  struct OverLayer {
    const Framebuffer* target = nullptr;
    std::uint64_t generation = 0;
    int width = 0, height = 0;
    bool everywhere = false;
    std::vector<Rect> regions;  // device pixels, top row first
  } _overLayer;
};

// Copies of the finished frame for components (call after `co_await EndOfFrame{}`, when the
// framebuffer holds this frame's pixels).
struct FrameCapture {
  // A new applied texture of the screen's size; texel (0, 0) is the lower-left screen pixel.
  // Null when no renderer is installed.
  static std::shared_ptr<Texture> CaptureIntoTexture();
  // Reads the screen region with lower-left corner (x, y) into `texture` at (0, 0) and applies it.
  static bool ReadScreenPixels(Texture& texture, int x = 0, int y = 0);
};

}  // namespace dm
