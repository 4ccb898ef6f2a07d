// A text label laid out with Pango inside the object's rectangle (cached layouts: an unchanged
// label costs no shaping). Japanese falls back to the IPAex Gothic font. Like every graphic it is
// a ray-cast target unless told otherwise: turn that off for labels lying over a touch surface.
#pragma once

#include <string>

#include "platform/render/text_cache.h"
#include "platform/ui/graphic.h"

namespace dm {

class Text : public Graphic {
 public:
  Text() { SetColor(Color::FromHex(0x33302E)); }
  explicit Text(std::string text, float fontSize = 48) : Text() {
    _text = std::move(text);
    this->fontSize = fontSize;
  }

  const std::string& GetText() const { return _text; }
  void SetText(std::string text) { _text = std::move(text); }

  float fontSize = 48;  // in the object's local units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  bool wrap = true;
  float minFontSize = 0;  // > 0: shrink towards it until the text fits the rectangle
  float lineSpacing = 1;
  std::string family = "DejaVu Sans";

  // The logical size of the text at its font size (wrapped at the rectangle's width when wrapping).
  Vector2 PreferredSize() const;

  void Draw(RenderContext& rc, const Rect& rect) override;

 private:
  TextStyle Style() const;
  std::string _text;
};

}  // namespace dm
