// An image: a sprite (SVG/PNG picture or texture) or, without one, a solid colour (optionally a
// rounded rectangle, for buttons and cards).
#pragma once

#include <map>
#include <string>

#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"

namespace dm {

class Image : public Graphic {
 public:
  enum class FillMethod { None, Horizontal, Vertical };

  Image() = default;
  explicit Image(Sprite sprite) : _sprite(std::move(sprite)) {}

  const Sprite& GetSprite() const { return _sprite; }
  void SetSprite(Sprite sprite) { _sprite = std::move(sprite); }
  // Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();

  // Fit the picture inside the rectangle keeping its aspect (centred).
  bool preserveAspect = false;
  // Corner radius of a solid image (no sprite), in the object's local units.
  float cornerRadius = 0;
  // Filled images show only part of themselves (progress bars): fillAmount 0–1 from the left or bottom.
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;

  // Named float parameters of the image's material. "_Flip" > 0.5 mirrors the picture left to right.
  void SetMaterialFloat(const std::string& name, float value) { _floats[name] = value; }
  float GetMaterialFloat(const std::string& name) const;
  bool HasMaterialFloat(const std::string& name) const { return _floats.count(name) > 0; }

  void Draw(RenderContext& rc, const Rect& rect) override;

 private:
  Sprite _sprite;
  std::map<std::string, float> _floats;
};

}  // namespace dm
