// Copying the released stroke once and fading the copy.
#include "stage/stroke_ghost.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/ui/line_renderer.h"
#include "stage/line_drawer.h"
#include "stage/stage_manager.h"

namespace dm {

// Each frame LateUpdate compares the pointer state with the last frame's. A release that leaves
// the stage unsolved makes Begin copy the stroke into the ghost line, and later frames lower its
// alpha until End empties and hides it. The sign of _startTime alone tells whether a copy shows.
void StrokeGhost::Start() { End(); }

bool StrokeGhost::IsShowing() const { return _startTime >= 0; }

void StrokeGhost::Begin() {
  if (!_ghostLine || !_lineDrawer) return;
  // The drawer keeps the stroke's points until the next press: one copy per stroke.
  _ghostLine->SetPositions(_lineDrawer->Positions());
  if (_strokeLine) _ghostLine->width = _strokeLine->width;
  _ghostLine->Owner().SetActive(true);
  _startTime = Time::time();
}

void StrokeGhost::End() {
  _startTime = -1;
  if (_ghostLine) {
    _ghostLine->SetPositions({});
    _ghostLine->Owner().SetActive(false);
  }
}

void StrokeGhost::LateUpdate() {
  const bool down = _lineDrawer && _lineDrawer->IsPointerDown();
  const bool released = _wasDown && !down;
  _wasDown = down;
  const bool solved = _stageManager && _stageManager->IsSucceeded();
  if (released && !solved && !_lineDrawer->IsEraserStage() && _lineDrawer->Positions().size() >= 2) Begin();
  if (!IsShowing()) return;
  const float t = float(Time::time() - _startTime) / kFadeSeconds;
  // A new press or a solved stage cuts the fade short.
  if (down || solved || t >= 1.0f) {
    End();
    return;
  }
  Color ink = _strokeLine ? _strokeLine->startColor : Color::Black();
  // Halfway, t is 0.5 and the ink keeps 0.5 * 0.5 = 0.25 of the stroke's alpha.
  ink.a *= kStartAlpha * (1.0f - std::clamp(t, 0.0f, 1.0f));
  _ghostLine->startColor = ink;
  _ghostLine->endColor = ink;
}

}  // namespace dm
