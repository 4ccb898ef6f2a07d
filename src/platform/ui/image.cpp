// Image drawing: sprites with aspect fitting, mirroring and fill, or solid (rounded) rectangles.
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/render/render_context.h"
#include "platform/ui/outline_effect.h"

namespace dm {

// Draws an image as a sprite or, without one, as a solid and possibly rounded rectangle. Draw
// snaps the rectangle to device pixels, cuts it to the fill amount and paints the shadow first, so
// that the picture covers it. Outline and shadow are components on the same object, looked up at
// every draw, and a disabled one counts as absent.
const Outline* OutlineOf(const SceneObject& object) {
  const auto* o = object.GetComponent<OutlineEffect>();
  return (o && o->Enabled()) ? &o->outline : nullptr;
}

Rect SnapToPixels(const RenderContext& rc, const Rect& r) {
  const Matrix2D& m = rc.CurrentTransform();
  // A scale close to zero is refused as well, because the way back to local units divides by it.
  if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f || std::fabs(m.a) < 1e-6f || std::fabs(m.d) < 1e-6f) return r;
  // Rounds both edges rather than the width, so neighbours that share an edge still meet. With
  // scale 2 and offset 0.5, local edges 1 and 4 map to 2.5 and 8.5, round to 3 and 9, and return
  // as 1.25 and 4.25.
  const float x0 = std::round(m.a * r.x + m.tx), x1 = std::round(m.a * (r.x + r.w) + m.tx);
  const float y0 = std::round(m.d * r.y + m.ty), y1 = std::round(m.d * (r.y + r.h) + m.ty);
  const float lx0 = (x0 - m.tx) / m.a, lx1 = (x1 - m.tx) / m.a;
  const float ly0 = (y0 - m.ty) / m.d, ly1 = (y1 - m.ty) / m.d;
  // A negative scale swaps the edges, hence the minimum and the absolute size.
  return {std::min(lx0, lx1), std::min(ly0, ly1), std::fabs(lx1 - lx0), std::fabs(ly1 - ly0)};
}

const ShadowEffect* ShadowOf(const SceneObject& object) {
  const auto* s = object.GetComponent<ShadowEffect>();
  return (s && s->Enabled()) ? s : nullptr;
}

float Image::GetMaterialFloat(const std::string& name) const {
  auto it = _floats.find(name);
  return it == _floats.end() ? 0.0f : it->second;
}

void Image::SetNativeSize() {
  const Vector2 size = _sprite.PixelSize();
  if (size.x > 0 && size.y > 0) Transform().SetSizeWithCurrentAnchors({size.x, size.y});
}

void Image::Draw(RenderContext& rc, const Rect& full) {
  Rect rect = SnapToPixels(rc, full);
  Rect uv{0, 0, 1, 1};
  if (fillMethod != FillMethod::None) {
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
      // Rectangle and texture range shrink by the same factor, so the picture is cropped, not
      // squeezed.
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
  const ShadowEffect* shadow = ShadowOf(Owner());
  if (_sprite.IsEmpty()) {
    if (shadow) {
      Rect s = rect.Offset(shadow->distance);
      // Under an opaque image with a downward shadow only a band along the bottom shows.
      if (color.a >= 0.999f && shadow->distance.x == 0 && shadow->distance.y < 0) {
        // With radius 10 and distance -4 the band is at most 30 + 4 + 2 = 36 high.
        s.h = std::min(s.h, 3 * cornerRadius - shadow->distance.y + 2);
      }
      rc.FillRoundedRect(s, cornerRadius, shadow->color);
    }
    if (outline) {
      // Four offset copies; a distance with a zero component gives only two different ones.
      const Vector2 d = outline->distance;
      const Vector2 offsets[4] = {{d.x, d.y}, {-d.x, d.y}, {d.x, -d.y}, {-d.x, -d.y}};
      for (int i = 0; i < 4; ++i) {
        bool repeat = false;
        // Painting the same copy twice would make a translucent outline denser.
        for (int j = 0; j < i; ++j) repeat = repeat || offsets[j] == offsets[i];
        if (!repeat) rc.FillRoundedRect(rect.Offset(offsets[i]), cornerRadius, outline->color);
      }
    }
    if (cornerRadius > 0) {
      rc.FillRoundedRect(rect, cornerRadius, color);
    } else {
      rc.FillRect(rect, color);
    }
    return;
  }
  if (preserveAspect) {
    const Vector2 px = _sprite.PixelSize();
    if (px.x > 0 && px.y > 0 && rect.w > 0 && rect.h > 0) {
      const float scale = std::min(rect.w / px.x, rect.h / px.y);
      rect = SnapToPixels(rc, Rect::FromCenter(rect.Center(), {px.x * scale, px.y * scale}));
    }
  }
  const bool flip = GetMaterialFloat("_Flip") > 0.5f;
  if (flip) {
    // Mirror about the rectangle's vertical centre line.
    const float cx = rect.x + rect.w * 0.5f;
    // Maps x to 2 * cx - x: for a rectangle from 10 to 30, cx is 20 and the edges trade places.
    rc.PushTransform(Matrix2D{-1, 0, 0, 1, 2 * cx, 0});
  }
  // Scaling by the image's alpha makes the shadow fade together with the picture.
  if (shadow) rc.DrawSprite(_sprite, rect.Offset(shadow->distance), shadow->color * Color{0, 0, 0, color.a}, uv);
  if (outline) {
    rc.DrawSpriteWithOutline(_sprite, rect, *outline, color, uv);
  } else {
    rc.DrawSprite(_sprite, rect, color, uv);
  }
  if (flip) rc.PopTransform();
}

}  // namespace dm
