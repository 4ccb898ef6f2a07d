// What the eraser shows on eraser stages: the stage's after picture, seen through a soft brush
// wherever the line drawer's eraser texture is painted. When a stroke ends the rubbed patch fades
// out; a solved stage shows the after picture underneath anyway.
#pragma once

#include "platform/ui/graphic.h"
#include "stage/rub_mask.h"

namespace dm {

class ImageSet;
class LineDrawer;

class EraserReveal : public Graphic {
 public:
  static constexpr float kFadeSeconds = 0.3f;

  EraserReveal() { SetRaycastTarget(false); }

  // Set up by the scene: the drawer whose texture is followed, and the stage display whose after
  // picture shows through.
  Ref<LineDrawer> _lineDrawer;
  Ref<ImageSet> _imageSet;

  void Draw(RenderContext& rc, const Rect& rect) override;
  void OnDisable() override;

  const RubMask& Mask() const { return _rub; }
  // 1 while rubbing, falling to 0 over kFadeSeconds once the stroke has ended.
  float Opacity() const;

 private:
  RubMask::Placement PlacementFor(const RenderContext& rc, const Rect& rect) const;

  RubMask _rub;
  Ref<SceneObject> _shownAfter;  // the after picture the marks belong to; a new stage starts clean
  double _fadeStart = -1;  // game time the fade began; negative while no fade runs
};

}  // namespace dm
