// The eraser's texture as a mask over the picture.
#include "stage/eraser_paper.h"

#include "platform/render/render_context.h"
#include "stage/line_drawer.h"

namespace dm {

void EraserPaper::Draw(RenderContext& rc, const Rect& rect) {
  if (!_lineDrawer || !_lineDrawer->EraserTexture()) return;
  rc.DrawMasked(*_lineDrawer->EraserTexture(), rect, DrawColor());
}

}  // namespace dm
