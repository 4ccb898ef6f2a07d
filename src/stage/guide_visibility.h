// Keeps the finger guide out of the way: hidden while the player's finger is down on the picture and
// while the hint line is shown, so it never sits on top of the stroke or of the hint.
#pragma once

#include "platform/component.h"

namespace dm {

class LineDrawer;

class GuideVisibility : public Component {
 public:
  Ref<SceneObject> finger;       // the picture that is hidden
  Ref<LineDrawer> _lineDrawer;   // whose pointer state counts
  Ref<SceneObject> _answerLine;  // the stage's hint line; optional

  void LateUpdate() override;
  bool ShouldShow() const;
};

}  // namespace dm
