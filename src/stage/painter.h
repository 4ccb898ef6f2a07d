// A free-drawing surface: the finger paints a thick black line into a texture that stays.
#pragma once

#include <memory>

#include "platform/component.h"
#include "platform/render/geometry.h"
#include "platform/render/texture.h"
#include "platform/ui/event_data.h"

namespace dm {

class Canvas;

class Painter : public Component,
                public IPointerDownHandler,
                public IDragHandler,
                public IPointerUpHandler,
                public IPointerEnterHandler,
                public IPointerExitHandler {
 public:
  Ref<Canvas> _canvas;

  void Start() override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData&) override {}
  void OnPointerEnter(PointerEventData&) override {}
  void OnPointerExit(PointerEventData&) override {}

  Vector3 GetPosition(const PointerEventData* eventData = nullptr) const;
  void LineTo(Vector3 start, Vector3 end, const Color& color);
  const std::shared_ptr<Texture>& GetTexture() const { return texture; }
  Vector3 BeforeMousePos() const { return beforeMousePos; }

 private:
  std::shared_ptr<Texture> texture;
  Vector3 beforeMousePos;
  const Color bgColor{0, 0, 0, 0};
  const Color lineColor{0, 0, 0, 1};
};

// Animates the material float "_Flip" of its image from 1 down to -1, then hides itself.
class FlipTest : public Component {
 public:
  float flipSpeed = 1;

  void Flip();
  void Update() override;
  class Image* GetImage();

 private:
  Ref<class Image> _image;
};

}  // namespace dm
