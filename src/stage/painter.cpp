// Free painting into a texture, and the flip-parameter effect.
#include "stage/painter.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "stage/texel_position.h"
#include "stage/texture_stamp.h"

namespace dm {

// The texture matches the object's size in whole units and starts transparent, so whatever lies
// behind shows until something is painted. The handlers write to it without a test, so Start has
// to run before the first drag.
void Painter::Start() {
  const Vector2 size = Transform().Size();
  texture = std::make_shared<Texture>(static_cast<int>(std::trunc(size.x)), static_cast<int>(std::trunc(size.y)));
  if (auto* image = Owner().GetComponent<Image>()) image->SetSprite(Sprite::FromTexture(texture, Vector2{0, 0}));
  texture->Fill(bgColor);
  texture->Apply();
}

// Only remembers where the stroke begins; paint appears with the first drag, so a tap leaves no
// mark.
void Painter::OnPointerDown(PointerEventData& eventData) { beforeMousePos = GetPosition(&eventData); }

void Painter::OnDrag(PointerEventData& eventData) {
  const Vector3 p = GetPosition(&eventData);
  LineTo(beforeMousePos, p, lineColor);
  // The end becomes the next start, which keeps the line unbroken between events.
  beforeMousePos = p;
  texture->Apply();
}

Vector3 Painter::GetPosition(const PointerEventData*) const { return TexelPositionOfPointer(_canvas.Get()); }

void Painter::LineTo(Vector3 start, Vector3 end, const Color& color) { StampPainterSegment(*texture, start, end, color); }

Image* FlipTest::GetImage() {
  if (!_image) _image = Owner().GetComponent<Image>();
  return _image.Get();
}

// The value is reset before the object is shown, so the effect starts from 1 and not from where
// the last run stopped. An Image is required on the same object.
void FlipTest::Flip() {
  GetImage()->SetMaterialFloat("_Flip", 1.0f);
  Owner().SetActive(true);
}

// At flipSpeed 1 the way from 1 to -1 takes two seconds. The test comes before the step, so the
// value can end slightly below -1, and the object is hidden on the following update.
void FlipTest::Update() {
  Image* image = GetImage();
  const float f = image->GetMaterialFloat("_Flip");
  if (f > -1.0f) {
    image->SetMaterialFloat("_Flip", f - flipSpeed * Time::deltaTime());
  } else {
    Owner().SetActive(false);
  }
}

}  // namespace dm
