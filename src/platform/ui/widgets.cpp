// Drawing of raw images and text labels.
#include "platform/render/render_context.h"
#include "platform/ui/outline_effect.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

namespace dm {

// Draws raw images and text labels through the render context. An image prefers its render
// texture, then its texture, and with neither becomes a filled rectangle; a render texture takes
// only the alpha of the colour. A label builds its style afresh from its fields for measuring and
// for drawing, so a changed field shows at the next use.
void RawImage::Draw(RenderContext& rc, const Rect& full) {
  const Rect rect = SnapToPixels(rc, full);
  if (_renderTexture) {
    rc.DrawFramebuffer(*_renderTexture, rect, DrawColor().a, uvRect);
  } else if (_texture) {
    rc.DrawTexture(*_texture, rect, DrawColor(), uvRect);
  } else {
    rc.FillRect(rect, DrawColor());
  }
}

TextStyle Text::Style() const {
  TextStyle style;
  style.family = family;
  style.size = fontSize;
  style.color = DrawColor();
  style.bold = bold;
  style.wrap = wrap;
  style.minSize = minFontSize;
  style.lineSpacing = lineSpacing;
  return style;
}

Vector2 Text::PreferredSize() const {
  // The width passed is 0 when wrapping is off.
  const TextLayout& layout = TextLayoutCache::Shared().Get(Style(), _text, wrap ? Transform().Size().x : 0.0f,
                                                           HorizontalOf(alignment));
  return {layout.width, layout.height};
}

void Text::Draw(RenderContext& rc, const Rect& rect) {
  if (_text.empty()) return;
  // Labels scrolled out of a list cost no text lookup (padded: glyphs may reach past the rectangle).
  const float pad = fontSize;
  // At font size 48, a 200 by 60 rectangle is tested as 296 by 156.
  if (!rc.IsVisible({rect.x - pad, rect.y - pad, rect.w + 2 * pad, rect.h + 2 * pad})) return;
  const TextStyle style = Style();
  if (const Outline* outline = OutlineOf(Owner())) {
    rc.DrawTextWithOutline(style, _text, rect, alignment, *outline);
  } else {
    rc.DrawText(style, _text, rect, alignment);
  }
}

}  // namespace dm
