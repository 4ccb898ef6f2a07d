// The touch surface of the stage screen: draws the player's one stroke and measures it.
//
// A pen stroke is shown by a line renderer; on eraser stages the stroke is painted into a texture
// that `_eraserMasked` shows as rubbed-out paper. One frame after release the measurements are
// published on OnDrawEnd.
#pragma once

#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/reactive.h"
#include "platform/render/geometry.h"
#include "platform/render/texture.h"
#include "platform/ui/event_data.h"
#include "state/singleton_component.h"
#include "stage/draw_result.h"

namespace dm {

class Canvas;
class LineRenderer;
class ParticleSystem;

class LineDrawer : public SelfRegisteringSingleton<LineDrawer>,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IDragHandler,
                   public IPointerUpHandler {
 public:
  // Set up by the scene.
  Ref<LineRenderer> _lineRenderer;
  Ref<ParticleSystem> _dustEff;
  Ref<SceneObject> _drawPencil;
  Ref<SceneObject> _eraser;
  Ref<Canvas> _canvas;
  Ref<SceneObject> _eraserMasked;

  bool IsEraserStage() const { return _isEraserStage; }
  void SetIsEraserStage(bool value);
  Observable<DrawResult> OnDrawEnd() const { return _drawEndSubject.AsObservable(); }
  RectTransform& DustTf();

  void Awake() override;
  void Start() override;

  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;

  // The pointer's current position in eraser-texture pixels; (0, 0, 0) when it cannot be mapped.
  Vector3 GetPosition(const PointerEventData* eventData = nullptr) const;
  void LineTo(Vector3 start, Vector3 end);
  void SetPencilPositionIfNeed(Vector3 position);
  void SetActivePencilIfNeed(bool isActive);
  void OnEnd();

  // Read access for the stage screen and tests.
  const std::shared_ptr<Texture>& EraserTexture() const { return texture; }
  const std::vector<Vector3>& Positions() const { return positions; }
  bool IsIn() const { return isIn; }
  // From pointer down to pointer up: a stroke is being drawn.
  bool IsPointerDown() const { return _pointerDown; }

 private:
  Routine lateOnEnd();
  bool CorrectAreaTest(const PointerEventData& eventData);
  RectTransform* CurrentCursor() const;
  void ClearTexture();

  bool _isEraserStage = false;
  Subject<DrawResult> _drawEndSubject;
  std::vector<Vector3> positions;
  int correctCount = 0;
  float distance = 0;
  Vector2 leftBottom;
  Vector2 rightTop;
  bool isIn = false;
  bool _pointerDown = false;
  float _selfZ = 0;
  Ref<SceneObject> _dustTf;  // the dust effect's object, looked up on first use
  std::shared_ptr<Texture> texture;
  Vector3 beforeMousePos;
  const Color bgColor{0, 0, 0, 0};
  const Color lineColor{0, 0, 0, 1};
  const int blockWidth = 10;
  const int blockHeight = 10;
  std::vector<Color> wcolor;
  std::vector<RaycastResult> _hits;  // buffer reused by every correct-area test, empty between them
};

}  // namespace dm
