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

UIRenderer* s_current = nullptr;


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
  if (s_current == this) s_current = _previous;
}

UIRenderer* UIRenderer::Current() { return s_current; }

Framebuffer& UIRenderer::Target() { return _external ? *_external : *_own; }

void UIRenderer::RenderFrame() {
  if (_external) {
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

  // Resume after the layer when this frame starts as it does; refresh the layer when this frame and
  // the last agree on more than it holds.
  int drawFrom = 0;
  if (_layer.Fits(_record, fb)) drawFrom = std::max(0, BoundaryAtOrBefore(_layer.Length()));
  if (drawFrom > 0 && _boundaries[std::size_t(drawFrom)] != _layer.Length()) drawFrom = 0;
  const int stable = BoundaryAtOrBefore(DrawRecord::CommonPrefix(_record, _previousRecord));
  _pass.captureAt = stable > drawFrom ? stable : -1;
  _pass.drawFrom = drawFrom;
  if (drawFrom > 0) {
    _layer.RestoreInto(fb);
  } else {
    if (_pass.captureAt < 0) _layer.Drop();  // stale: a changed screen must not hold it
    fb.Clear(_clearColor);
  }
  {
    RenderContext rc(fb);
    DrawCanvases(rc);
  }
  CaptureIfDue(fb);  // every graphic was stable
  _stats.fromLayer = drawFrom;
  _record.Swap(_previousRecord);
}

void UIRenderer::DrawFullFrame(Framebuffer& into) {
  const Framebuffer& target = Target();
  into.Resize(target.Width(), target.Height());
  _canvases.clear();
  for (const auto& root : _engine.Roots()) CollectRootCanvases(*root, _canvases);
  Canvas::SortForDrawing(_canvases);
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
  _layer.Drop();
  _previousRecord.Clear();
}

void UIRenderer::DrawCanvases(RenderContext& rc) {
  for (Canvas* c : _canvases) {
    if (_pass.stopped) return;
    if (!c->IsAlive() || !c->OwnerPtr()->ActiveInHierarchy()) continue;
    if (!_pass.dry) ++_stats.canvases;
    DrawCanvas(rc, *c);
  }
}

void UIRenderer::RecordFrame(Framebuffer& fb) {
  _record.Clear();
  _record.Begin(DrawOp::Frame, Matrix2D::Identity());
  _record.Put(fb.Width());
  _record.Put(fb.Height());
  _record.Put(_clearColor);
  _boundaries.assign(1, _record.Size());
  _pass.dry = true;
  {
    RenderContext dry(fb);
    dry.SetRecord(&_record);
    DrawCanvases(dry);
  }
  _pass = {};
}

int UIRenderer::BoundaryAtOrBefore(std::size_t length) const {
  // Graphics that drew nothing share a boundary: take the last, so the most draws are skipped.
  const auto after = std::upper_bound(_boundaries.begin(), _boundaries.end(), length);
  return int(after - _boundaries.begin()) - 1;
}

void UIRenderer::CaptureIfDue(Framebuffer& fb) {
  if (_pass.captureAt < 0 || _pass.captureAt != _pass.next) return;
  _layer.Capture(fb, _record, _boundaries[std::size_t(_pass.captureAt)]);
  _pass.captureAt = -1;
  _stats.captured = true;
}

void UIRenderer::DrawGraphic(RenderContext& rc, Graphic& g, const Rect& rect) {
  if (_pass.dry) {
    Engine::Guard(&g, "Draw", [&] { g.Draw(rc, rect); });
    if (!_record.Open()) {
      _pass.stopped = true;
      return;
    }
    _boundaries.push_back(_record.Size());
    ++_pass.next;
    return;
  }
  CaptureIfDue(rc.Target());
  ++_stats.graphics;
  if (_pass.next++ < _pass.drawFrom) return;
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
  if (mask && !rc.IsVisible(rect)) {
    if (!_pass.dry) ++_stats.skipped;
    return;
  }
  for (const auto& c : object.Components()) {
    if (_pass.stopped) return;
    if (!c->IsAlive() || !c->Enabled()) continue;
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g) continue;
    if (mask && !mask->ShowMaskGraphic()) continue;
    DrawGraphic(rc, *g, rect);
  }
  if (object.Children().empty() || _pass.stopped) return;
  if (mask) rc.PushClip(rect);
  for (const auto& child : object.Children()) {
    if (_pass.stopped) break;
    SceneObject& o = *child;
    if (!o.IsAlive() || !o.ActiveSelf()) continue;
    const RectTransform& t = o.Transform();
    const Vector3 lp = t.LocalPosition();
    const Vector3 s = t.LocalScale();
    if (s.x == 0 || s.y == 0) continue;  // collapsed: nothing to see
    rc.PushTransform(Matrix2D::TRS({lp.x, lp.y}, t.LocalRotation(), {s.x, s.y}));
    DrawObject(rc, o);
    rc.PopTransform();
  }
  if (mask) rc.PopClip();
}

std::shared_ptr<Texture> FrameCapture::CaptureIntoTexture() {
  UIRenderer* r = UIRenderer::Current();
  if (!r) return nullptr;
  return ScreenCapture::Capture(r->Target());
}

bool FrameCapture::ReadScreenPixels(Texture& texture, int x, int y) {
  UIRenderer* r = UIRenderer::Current();
  if (!r) return false;
  texture.ReadPixels(r->Target(), x, y, texture.Width(), texture.Height(), 0, 0);
  texture.Apply();
  return true;
}

}  // namespace dm
