// A failed pen stroke does not just vanish: the moment the finger is lifted, a faint copy of the
// stroke fades out over about 0.3 s, so a miss reads as "try again". The drawer's own line still
// empties at once; if the stroke turns out to solve the stage, the copy goes with the next frame.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace dm {

class LineDrawer;
class LineRenderer;
class StageManager;

class StrokeGhost : public Component {
 public:
  static constexpr float kFadeSeconds = 0.3f;
  static constexpr float kStartAlpha = 0.5f;

  // Set up by the scene.
  Ref<LineRenderer> _ghostLine;  // draws the copy; its own object, beside the stroke
  Ref<LineRenderer> _strokeLine;  // the drawer's line, whose colour the copy takes
  Ref<LineDrawer> _lineDrawer;
  Ref<StageManager> _stageManager;

  void Start() override;
  void LateUpdate() override;
  bool IsShowing() const;

 private:
  void Begin();
  void End();

  bool _wasDown = false;
  double _startTime = -1;  // negative while no copy shows
};

}  // namespace dm
