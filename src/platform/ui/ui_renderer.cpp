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
  fb.Clear(_clearColor);
  RenderContext rc(fb);
  for (Canvas* c : _canvases) {
    if (!c->IsAlive() || !c->OwnerPtr()->ActiveInHierarchy()) continue;
    ++_stats.canvases;
    DrawCanvas(rc, *c);
  }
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
    ++_stats.skipped;
    return;
  }
  for (const auto& c : object.Components()) {
    if (!c->IsAlive() || !c->Enabled()) continue;
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g) continue;
    if (mask && !mask->ShowMaskGraphic()) continue;
    ++_stats.graphics;
    Engine::Guard(g, "Draw", [&] { g->Draw(rc, rect); });
  }
  if (object.Children().empty()) return;
  if (mask) rc.PushClip(rect);
  for (const auto& child : object.Children()) {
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
