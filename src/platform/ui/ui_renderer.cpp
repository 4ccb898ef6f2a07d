// Canvas traversal, drawing order and mask clips.
#include "platform/ui/ui_renderer.h"

#include <algorithm>

#include "platform/render/render_context.h"
#include "platform/render/screen_capture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/mask.h"
#include "platform/ui/screen.h"

namespace dm {
namespace {

// Turns the live scene into the target's pixels. A frame gathers the root canvases, syncs them to
// the screen, rebuilds layout and sorts. With caching on, a dry run then records every graphic,
// and the ones that stay the same go into a layer that later frames copy in beneath the moving
// ones. The dry, layer and final passes share one traversal and tell graphics apart only by their
// index in it, so the set and order of graphics must not change between the passes of a frame.
UIRenderer* s_current = nullptr;


// The walk stops at the first enabled canvas on each branch: canvases nested below it are drawn
// with its subtree, and listing them too would draw them twice. A disabled canvas does not stop
// it.
void CollectRootCanvases(SceneObject& o, std::vector<Canvas*>& out) {
  if (!o.IsAlive() || !o.ActiveInHierarchy()) return;
  if (Canvas* c = o.GetComponent<Canvas>(); c && c->Enabled()) {
    out.push_back(c);
    return;
  }
  for (const auto& child : o.Children()) CollectRootCanvases(*child, out);
}

}  // namespace

UIRenderer::UIRenderer(Engine& engine) : _engine(engine), _previous(s_current) {
  s_current = this;
  _own = std::make_unique<Framebuffer>(Screen::Width(), Screen::Height());
}

UIRenderer::~UIRenderer() {
  // A renderer that is no longer the current one leaves the newer one in place.
  if (s_current == this) s_current = _previous;
}

UIRenderer* UIRenderer::Current() { return s_current; }

Framebuffer& UIRenderer::Target() { return _external ? *_external : *_own; }

void UIRenderer::RenderFrame() {
  if (_external) {
    // The size is settled first, so canvas sync, layout and drawing all work with the same one.
    Screen::SetSize(_external->Width(), _external->Height());
  } else {
    _own->Resize(Screen::Width(), Screen::Height());
  }
  _canvases.clear();
  for (const auto& root : _engine.Roots()) CollectRootCanvases(*root, _canvases);
  for (Canvas* c : _canvases) c->SyncToScreen();
  LayoutRebuilder::RebuildAll(_engine);

  Canvas::SortForDrawing(_canvases);
  _stats = {};
  Framebuffer& fb = Target();
  _pass = {};
  if (!_caching) {
    fb.Clear(_clearColor);
    RenderContext rc(fb);
    DrawCanvases(rc);
    return;
  }
  RecordFrame(fb);

  // The graphics that moved in this frame or the last (an animation that steps every other frame
  // stays in the set). When that set is the same as a frame ago, it and whatever is drawn over it are
  // redrawn each frame and the rest becomes the layer (a cost of one full frame, once).
  std::vector<bool> moving = ChangedGraphics(_frame, _lastFrame);
  std::vector<bool> recent = MovedInEither(moving, _lastMoving);
  bool fits = _layer.Fits(_frame, fb);
  // An empty set never counts as settled, so a still scene builds no new layer, though one that
  // still fits goes on serving.
  const bool settled = !recent.empty() && recent == _lastRecent;
  std::vector<bool> redrawn = settled ? WithGraphicsDrawnOver(_frame, recent) : std::vector<bool>{};
  if (settled && (!fits || redrawn != _layer.Moving()) && CanKeepUnder(_frame, redrawn)) {
    Framebuffer& layer = _layer.Prepare(fb.Width(), fb.Height());
    layer.Clear(_clearColor);
    {
      RenderContext rc(layer);
      // Draws only graphics whose flag is false. With flags {0, 1, 0} the layer gets graphics 0
      // and 2, and the final pass draws graphic 1 over it.
      _pass.select = &redrawn;
      _pass.selected = false;
      DrawCanvases(rc);
    }
    // Must come before the move below, because select points at the local flags. It also sets the
    // index back to 0 for the final pass.
    _pass = {};
    _layer.Keep(_frame, std::move(redrawn));
    _stats.rebuilt = true;
    fits = true;
  }
  // The layer pass has already counted its canvases and graphics, so the counts start again and
  // only the rebuilt flag survives.
  _stats = Stats{.rebuilt = _stats.rebuilt};
  if (fits) {
    RestoreLayer(fb);
    _pass.select = &_layer.Moving();
    _pass.selected = true;
    _stats.fromLayer = int(_layer.KeptCount());
  } else {
    // No selection is set on this path, so the pass below draws every graphic.
    fb.Clear(_clearColor);
  }
  {
    RenderContext rc(fb);
    DrawCanvases(rc);
  }
  _pass = {};
  // Reads the reaches in _frame, so it has to run before the swap below.
  NoteMovingReach(fb, fits);
  _lastMoving = std::move(moving);
  _lastRecent = std::move(recent);
  _lastFrame.Swap(_frame);
}

void UIRenderer::RestoreLayer(Framebuffer& fb) {
  // The target still holds the last frame when that frame was this layer with moving graphics over
  // it: putting back what those graphics covered is enough.
  if (_overLayer.target == &fb && _overLayer.generation == _layer.Generation() && _overLayer.width == fb.Width() &&
      _overLayer.height == fb.Height() && !_overLayer.everywhere) {
    _layer.RestoreInto(fb, _overLayer.regions);
  } else {
    _layer.RestoreInto(fb);
  }
}

void UIRenderer::NoteMovingReach(const Framebuffer& fb, bool overLayer) {
  _overLayer = {};
  // The blank note left here has a null target, which matches no framebuffer, so the next restore
  // copies the whole layer.
  if (!overLayer) return;
  _overLayer.target = &fb;
  _overLayer.generation = _layer.Generation();
  _overLayer.width = fb.Width();
  _overLayer.height = fb.Height();
  const std::vector<bool>& moving = _layer.Moving();
  for (std::size_t i = 0; i < moving.size() && i < _frame.Count(); ++i) {
    if (!moving[i]) continue;
    const DrawRecord::Reach& r = _frame.reach[i];
    if (r.everywhere) _overLayer.everywhere = true;
    if (!r.bounds.IsEmpty()) _overLayer.regions.push_back(r.bounds);
  }
}

void UIRenderer::DrawFullFrame(Framebuffer& into) {
  const Framebuffer& target = Target();
  into.Resize(target.Width(), target.Height());
  _canvases.clear();
  for (const auto& root : _engine.Roots()) CollectRootCanvases(*root, _canvases);
  Canvas::SortForDrawing(_canvases);
  // DrawCanvases counts as it goes, so the last frame's stats are set aside and put back
  // afterwards.
  const Stats kept = _stats;
  _pass = {};
  into.Clear(_clearColor);
  {
    RenderContext rc(into);
    DrawCanvases(rc);
  }
  _stats = kept;
}

void UIRenderer::SetLayerCaching(bool on) {
  _caching = on;
  // Uncached frames are not recorded, so everything remembered is dropped on either switch and
  // caching starts again without history.
  _layer.Drop();
  _overLayer = {};
  _lastFrame.Clear();
  _lastMoving.clear();
  _lastRecent.clear();
}

void UIRenderer::DrawCanvases(RenderContext& rc) {
  for (Canvas* c : _canvases) {
    if (!c->IsAlive() || !c->OwnerPtr()->ActiveInHierarchy()) continue;
    if (!_pass.dry) ++_stats.canvases;
    DrawCanvas(rc, *c);
  }
}

void UIRenderer::RecordFrame(Framebuffer& fb) {
  _frame.Clear();
  DrawRecord& record = _frame.record;
  // Size and clear colour lead the record, so a change to any of them shows even when no graphic
  // changed.
  record.Begin(DrawOp::Frame, Matrix2D::Identity());
  record.Put(fb.Width());
  record.Put(fb.Height());
  record.Put(_clearColor);
  _frame.header = record.Size();
  _pass.dry = true;
  {
    RenderContext dry(fb);
    dry.SetRecord(&record);
    DrawCanvases(dry);
  }
  _pass = {};
}

void UIRenderer::DrawGraphic(RenderContext& rc, Graphic& g, const Rect& rect) {
  // Taken before any return, so a graphic keeps the same index in every pass of the frame.
  const std::size_t index = _pass.next++;
  if (_pass.dry) {
    // Each entry starts with the mask clips around it, so it describes its pixels on its own.
    DrawRecord& record = _frame.record;
    record.Put(_clips.size());
    for (const auto& [m, r] : _clips) {
      record.Put(m);
      record.Put(r);
    }
    (void)record.TakeReach();
    Engine::Guard(&g, "Draw", [&] { g.Draw(rc, rect); });
    // Each graphic adds one end and one reach, which keeps both lists in step with the drawing
    // index.
    _frame.ends.push_back(record.Size());
    _frame.reach.push_back(record.TakeReach());
    return;
  }
  ++_stats.graphics;
  if (_pass.select && (index >= _pass.select->size() || (*_pass.select)[index] != _pass.selected)) return;
  Engine::Guard(&g, "Draw", [&] { g.Draw(rc, rect); });
}

void UIRenderer::DrawCanvas(RenderContext& rc, Canvas& canvas) {
  // Canvas world → screen, then the canvas object's own world placement.
  rc.PushTransform(canvas.WorldToScreen());
  SceneObject& root = canvas.Owner();
  const Matrix2D& world = root.Transform().LocalToWorld();
  rc.PushTransform(world);
  DrawObject(rc, root);
  rc.PopTransform();
  rc.PopTransform();
}

void UIRenderer::DrawObject(RenderContext& rc, SceneObject& object) {
  const Rect rect = ToRect(object.Transform().Rect());
  Mask* mask = nullptr;
  for (const auto& c : object.Components()) {
    if (!c->IsAlive() || !c->Enabled()) continue;
    if (auto* m = dynamic_cast<Mask*>(c.get())) mask = m;
  }
  // Only a mask allows this shortcut: without one, children may stick out of their parent's
  // rectangle. Skipped graphics take no index, so the dry and drawing contexts must agree on
  // visibility.
  if (mask && !rc.IsVisible(rect)) {
    if (!_pass.dry) ++_stats.skipped;
    return;
  }
  for (const auto& c : object.Components()) {
    if (!c->IsAlive() || !c->Enabled()) continue;
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g) continue;
    if (mask && !mask->ShowMaskGraphic()) continue;
    DrawGraphic(rc, *g, rect);
  }
  if (object.Children().empty()) return;
  if (mask) {
    // Pushed after the object's own graphics, so the mask clips its descendants but not itself.
    rc.PushClip(rect);
    _clips.emplace_back(rc.CurrentTransform(), rect);
  }
  for (const auto& child : object.Children()) {
    SceneObject& o = *child;
    // ActiveSelf is enough, since the ancestors were checked on the way down.
    if (!o.IsAlive() || !o.ActiveSelf()) continue;
    const RectTransform& t = o.Transform();
    const Vector3 lp = t.LocalPosition();
    const Vector3 s = t.LocalScale();
    if (s.x == 0 || s.y == 0) continue;  // collapsed: nothing to see
    rc.PushTransform(Matrix2D::TRS({lp.x, lp.y}, t.LocalRotation(), {s.x, s.y}));
    DrawObject(rc, o);
    rc.PopTransform();
  }
  if (mask) {
    rc.PopClip();
    _clips.pop_back();
  }
}

std::shared_ptr<Texture> FrameCapture::CaptureIntoTexture() {
  UIRenderer* r = UIRenderer::Current();
  if (!r) return nullptr;
  return ScreenCapture::Capture(r->Target());
}

bool FrameCapture::ReadScreenPixels(Texture& texture, int x, int y) {
  UIRenderer* r = UIRenderer::Current();
  if (!r) return false;
  // The texture's size sets the region: 200 by 100 at (10, 20) reads columns 10 to 209 and rows 20
  // to 119.
  texture.ReadPixels(r->Target(), x, y, texture.Width(), texture.Height(), 0, 0);
  texture.Apply();
  return true;
}

}  // namespace dm
