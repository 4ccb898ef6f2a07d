// Serialising drawing calls: pictures by file and raster-deciding size, textures by id and
// generation, text by its bytes and style.
#include "platform/render/draw_record.h"

#include <algorithm>

#include "platform/render/sprite.h"
#include "platform/render/text_cache.h"
#include "platform/render/texture.h"

namespace dm {

void DrawRecord::Begin(DrawOp op, const Matrix2D& device) {
  Put(op);
  Put(device);
}

void DrawRecord::PutText(std::string_view text) {
  Put(text.size());
  if (!_open) return;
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

std::size_t DrawRecord::CommonPrefix(const DrawRecord& a, const DrawRecord& b) {
  const std::size_t n = std::min(a._bytes.size(), b._bytes.size());
  const auto mismatch = std::mismatch(a._bytes.begin(), a._bytes.begin() + std::ptrdiff_t(n), b._bytes.begin());
  return std::size_t(mismatch.first - a._bytes.begin());
}

void DrawRecord::CopyFrom(const DrawRecord& other, std::size_t length) {
  const std::size_t n = std::min(length, other._bytes.size());
  _bytes.assign(other._bytes.begin(), other._bytes.begin() + std::ptrdiff_t(n));
  _open = true;
}

}  // namespace dm
