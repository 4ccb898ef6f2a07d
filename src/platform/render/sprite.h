// What an image shows: a picture file or a texture, a pivot, and an optional part of the picture.
#pragma once

#include <memory>
#include <string>

#include "platform/render/geometry.h"
#include "platform/render/image_cache.h"
#include "platform/render/texture.h"

namespace dm {

// A plain value; copies share the underlying picture. A sprite with neither a file nor a
// texture is "no sprite": DrawSprite then fills the rectangle with the tint, as an image
// without a sprite does.
struct Sprite {
  std::shared_ptr<ImageAsset> image;        // SVG or PNG picture, or
  std::shared_ptr<const Texture> texture;   // a texture the game paints or captured
  Vector2 pivot{0.5f, 0.5f};                   // 0–1 within the sprite, (0, 0) = lower-left
  Rect rect{0, 0, 1, 1};                    // part of the source in 0–1 units, lower-left origin

  // Loads through ImageCache::Shared() (once per file).
  static Sprite FromFile(const std::string& path, Vector2 pivot = {0.5f, 0.5f});
  static Sprite FromAsset(std::shared_ptr<ImageAsset> asset, Vector2 pivot = {0.5f, 0.5f});
  // The whole texture.
  static Sprite FromTexture(std::shared_ptr<const Texture> texture, Vector2 pivot = {0.5f, 0.5f});
  // A part of the texture given in texel coordinates (lower-left origin).
  static Sprite FromTexture(std::shared_ptr<const Texture> texture, const Rect& pixelRect, Vector2 pivot);

  bool IsEmpty() const { return !image && !texture; }
  // Size of the source in pixels (0×0 for no sprite).
  Vector2 SourceSize() const;
  // Size of the selected part in pixels: what "native size" means for an image showing it.
  Vector2 PixelSize() const { return {SourceSize().x * rect.w, SourceSize().y * rect.h}; }
  bool IsPlaceholder() const { return image && image->IsPlaceholder(); }
};

}  // namespace dm
