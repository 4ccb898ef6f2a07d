// Rubbed-out paper on eraser stages: paper colour drawn wherever the line drawer's eraser painted.
#pragma once

#include "platform/ui/graphic.h"

namespace dm {

class LineDrawer;

class EraserPaper : public Graphic {
 public:
  EraserPaper() { SetRaycastTarget(false); }

  Ref<LineDrawer> _lineDrawer;
  void SetPaperColor(const Color& color) { SetColor(color); }

  void Draw(RenderContext& rc, const Rect& rect) override;
};

}  // namespace dm
