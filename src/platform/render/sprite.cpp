// Sprite constructors.
#include "platform/render/sprite.h"

namespace dm {

// Builds sprites from files, loaded pictures or textures, and reports their source size. FromFile
// goes through the shared image cache into FromAsset; the texel version of FromTexture builds on
// the whole-texture one.
Sprite Sprite::FromFile(const std::string& path, Vector2 pivot) {
  return FromAsset(ImageCache::Shared().Load(path), pivot);
}

Sprite Sprite::FromAsset(std::shared_ptr<ImageAsset> asset, Vector2 pivot) {
  Sprite s;
  s.image = std::move(asset);
  s.pivot = pivot;
  return s;
}

Sprite Sprite::FromTexture(std::shared_ptr<const Texture> texture, Vector2 pivot) {
  Sprite s;
  s.texture = std::move(texture);
  s.pivot = pivot;
  return s;
}

Sprite Sprite::FromTexture(std::shared_ptr<const Texture> texture, const Rect& pixelRect, Vector2 pivot) {
  Sprite s = FromTexture(std::move(texture), pivot);
  const float w = s.texture ? float(s.texture->Width()) : 0.0f;
  const float h = s.texture ? float(s.texture->Height()) : 0.0f;
  // A 64×32 texture with texels (16, 8, 32, 16) gives (0.25, 0.25, 0.5, 0.5); a null or empty
  // texture keeps the full rect.
  if (w > 0 && h > 0) s.rect = {pixelRect.x / w, pixelRect.y / h, pixelRect.w / w, pixelRect.h / h};
  return s;
}

Vector2 Sprite::SourceSize() const {
  if (texture) return {float(texture->Width()), float(texture->Height())};
  if (image) return {float(image->Width()), float(image->Height())};
  return {};
}

}  // namespace dm
