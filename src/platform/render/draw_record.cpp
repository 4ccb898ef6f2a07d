// Serialising drawing calls: pictures by file and raster-deciding size, textures by id and
// generation, text by its bytes and style.
#include "platform/render/draw_record.h"

#include <algorithm>
#include <cmath>

#include "platform/render/sprite.h"
#include "platform/render/text_cache.h"
#include "platform/render/texture.h"

namespace dm {

void DrawRecord::Begin(DrawOp op, const Matrix2D& device) {
  Put(op);
  Put(device);
}

bool DrawRecord::Reach::Overlaps(const Reach& other) const {
  if (everywhere) return other.everywhere || !other.bounds.IsEmpty();
  if (other.everywhere) return !bounds.IsEmpty();
  return !bounds.IsEmpty() && !other.bounds.IsEmpty() && bounds.Overlaps(other.bounds);
}

void DrawRecord::Touch(const Rect& device) {
  if (device.IsEmpty() || !std::isfinite(device.x) || !std::isfinite(device.y) || !std::isfinite(device.w) ||
      !std::isfinite(device.h)) {
    if (!device.IsEmpty()) _reach.everywhere = true;
    return;
  }
  const Rect grown = device.Inset(-2);
  if (_reach.bounds.IsEmpty()) {
    _reach.bounds = grown;
    return;
  }
  const float x0 = std::min(_reach.bounds.x, grown.x), y0 = std::min(_reach.bounds.y, grown.y);
  const float x1 = std::max(_reach.bounds.XMax(), grown.XMax()), y1 = std::max(_reach.bounds.YMax(), grown.YMax());
  _reach.bounds = {x0, y0, x1 - x0, y1 - y0};
}

void DrawRecord::PutText(std::string_view text) {
  Put(text.size());
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  _bytes.insert(_bytes.end(), p, p + text.size());
}

void DrawRecord::PutTexture(const Texture& texture) {
  // Ids never repeat in a process and the generation changes with every Apply that changed pixels.
  Put(texture.Id());
  Put(texture.Generation());
}

void DrawRecord::PutSprite(const Sprite& sprite) {
  Put(sprite.rect);
  Put(sprite.pivot);
  if (sprite.texture) {
    Put(std::uint8_t{1});
    PutTexture(*sprite.texture);
  } else if (sprite.image) {
    // A file's raster depends only on the file and the size the draw asks for (recorded with it).
    Put(std::uint8_t{2});
    Put(sprite.image->IsPlaceholder());
    PutText(sprite.image->Path());
  } else {
    Put(std::uint8_t{0});
  }
}

void DrawRecord::PutStyle(const TextStyle& style) {
  PutText(style.family);
  Put(style.size);
  Put(style.color);
  Put(style.bold);
  Put(style.wrap);
  Put(style.minSize);
  Put(style.lineSpacing);
}

}  // namespace dm
