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
#pragma once

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/render/framebuffer.h"
#include "platform/render/texture.h"
#include "platform/render/geometry.h"

namespace dm {

class Canvas;
class RenderContext;
class SceneObject;

class UIRenderer : public EngineSystem {
 public:
  struct Stats {
    int canvases = 0;
    int graphics = 0;      // Draw calls made on graphics
    int skipped = 0;       // masked subtrees skipped as invisible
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

  // Layout then drawing; the layout/render step calls it, tests may call it directly.
  void RenderFrame();
  void OnLayoutAndRender() override { RenderFrame(); }

 private:
  void DrawCanvas(RenderContext& rc, Canvas& canvas);
  void DrawObject(RenderContext& rc, SceneObject& object);

  Engine& _engine;
  UIRenderer* _previous = nullptr;
  std::unique_ptr<Framebuffer> _own;
  Framebuffer* _external = nullptr;
  Color _clearColor = Color::FromHex(0xF6EEE3);  // warm pastel paper
  Stats _stats;
  std::vector<Canvas*> _canvases;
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
