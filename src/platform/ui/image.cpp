// Image drawing: sprites with aspect fitting, mirroring and fill, or solid (rounded) rectangles.
#include "platform/ui/image.h"

#include <algorithm>

#include "platform/render/render_context.h"
#include "platform/ui/outline_effect.h"

namespace dm {

const Outline* OutlineOf(const SceneObject& object) {
  const auto* o = object.GetComponent<OutlineEffect>();
  return (o && o->Enabled()) ? &o->outline : nullptr;
}

float Image::GetMaterialFloat(const std::string& name) const {
  auto it = _floats.find(name);
  return it == _floats.end() ? 0.0f : it->second;
}

void Image::SetNativeSize() {
  const Vec2 size = _sprite.PixelSize();
  if (size.x > 0 && size.y > 0) Transform().SetSizeWithCurrentAnchors({size.x, size.y});
}

void Image::Draw(RenderContext& rc, const Rect& full) {
  Rect rect = full;
  Rect uv{0, 0, 1, 1};
  if (fillMethod != FillMethod::None) {
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
      rect.w *= f;
      uv.w = f;
    } else {
      rect.h *= f;
      uv.h = f;
    }
  }
  const Color color = DrawColor();
  const Outline* outline = OutlineOf(Owner());
  // A fully transparent image (an invisible touch surface) shows nothing; skip the compositing.
  if (color.a <= 0 && !outline) return;
  if (_sprite.IsEmpty()) {
    if (outline) {
      const Vec2 d = outline->distance;
      const Vec2 offsets[4] = {{d.x, d.y}, {-d.x, d.y}, {d.x, -d.y}, {-d.x, -d.y}};
      for (const Vec2& o : offsets) rc.FillRoundedRect(rect.Offset(o), cornerRadius, outline->color);
    }
    if (cornerRadius > 0) {
      rc.FillRoundedRect(rect, cornerRadius, color);
    } else {
      rc.FillRect(rect, color);
    }
    return;
  }
  if (preserveAspect) {
    const Vec2 px = _sprite.PixelSize();
    if (px.x > 0 && px.y > 0 && rect.w > 0 && rect.h > 0) {
      const float scale = std::min(rect.w / px.x, rect.h / px.y);
      rect = Rect::FromCenter(rect.Center(), {px.x * scale, px.y * scale});
    }
  }
  const bool flip = GetMaterialFloat("_Flip") > 0.5f;
  if (flip) {
    // Mirror about the rectangle's vertical centre line.
    const float cx = rect.x + rect.w * 0.5f;
    rc.PushTransform(Affine2D{-1, 0, 0, 1, 2 * cx, 0});
  }
  if (outline) {
    rc.DrawSpriteWithOutline(_sprite, rect, *outline, color, uv);
  } else {
    rc.DrawSprite(_sprite, rect, color, uv);
  }
  if (flip) rc.PopTransform();
}

}  // namespace dm
