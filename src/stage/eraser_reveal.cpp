// Following the eraser texture into the reveal mask and drawing the after picture through it.
#include "stage/eraser_reveal.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/render/render_context.h"
#include "platform/ui/image.h"
#include "stage/image_set.h"
#include "stage/line_drawer.h"

namespace dm {
namespace {

const Image* AfterPicture(const ImageSet* imageSet) {
  SceneObject* after = imageSet ? imageSet->StageAfterInstance() : nullptr;
  return after ? after->GetComponent<Image>() : nullptr;
}

}  // namespace

RubMask::Placement EraserReveal::PlacementFor(const RenderContext& rc, const Rect& rect) const {
  // Texel (0, 0) is the lower-left corner of the drawer's rectangle, one canvas unit per texel.
  const RectTransform& drawer = _lineDrawer->Transform();
  const Rect drawerRect = ToRect(drawer.Rect());
  const Matrix2D texelToLocal = Transform().WorldToLocal() * drawer.LocalToWorld() *
                                Matrix2D::Translation(drawerRect.x, drawerRect.y);
  const Matrix2D toDevice = Matrix2D(1, 0, 0, -1, 0, float(rc.Height())) * rc.CurrentTransform() * texelToLocal;
  const Rect device = rc.DeviceRect(rect);
  const int x0 = std::max(0, int(std::floor(device.x))), y0 = std::max(0, int(std::floor(device.y)));
  const int x1 = std::min(rc.Width(), int(std::ceil(device.XMax())));
  const int y1 = std::min(rc.Height(), int(std::ceil(device.YMax())));
  return {toDevice, {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)}};
}

float EraserReveal::Opacity() const {
  if (_fadeStart < 0) return 1.0f;
  return std::clamp(1.0f - float(Time::time() - _fadeStart) / kFadeSeconds, 0.0f, 1.0f);
}

void EraserReveal::Draw(RenderContext& rc, const Rect& rect) {
  const Texture* texture = _lineDrawer ? _lineDrawer->EraserTexture().get() : nullptr;
  if (!texture) return;
  SceneObject* afterObject = _imageSet ? _imageSet->StageAfterInstance() : nullptr;
  if (afterObject != _shownAfter.Get()) {
    // A patch left from the last stage must not show the next stage's picture.
    _rub.Clear();
    _fadeStart = -1;
    _shownAfter = afterObject;
  }
  switch (_rub.Follow(*texture, PlacementFor(rc, rect))) {
    case RubMask::Change::Painted:
      _fadeStart = -1;
      break;
    case RubMask::Change::Ended:
      _fadeStart = Time::time();
      break;
    case RubMask::Change::None:
      break;
  }
  const float opacity = Opacity();
  if (opacity <= 0.0f) {
    _rub.Clear();
    _fadeStart = -1;
    return;
  }
  const Image* after = AfterPicture(_imageSet.Get());
  if (_rub.IsEmpty() || !after) return;
  // The after picture fills the same rectangle as this object (both stretched over the picture).
  const DeviceBox& at = _rub.GetPlacement().bounds;
  rc.DrawSpriteThroughMask(after->GetSprite(), rect, _rub.Mask(), at.x, at.y, _rub.CoveredBoxes(),
                           opacity * DrawColor().a);
}

void EraserReveal::OnDisable() {
  Graphic::OnDisable();
  _rub.Clear();
  _fadeStart = -1;
}

}  // namespace dm
