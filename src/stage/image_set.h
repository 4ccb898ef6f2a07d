// The stage display: shows the current stage's pictures, captions, correct area and guidance.
#pragma once

#include <string>

#include "platform/component.h"
#include "stage/image_set_model.h"

namespace dm {

class LineDrawer;
class ParticleSystem;

// Init takes over a stage model and shows its unsolved state, SetImageAfter switches to the solved
// one, and the next Init clears the old stage first. The hint line and guidance are turned on
// separately in between.
class ImageSet : public Component {
 public:
  static constexpr const char* STAGES_DIRECTORY_PATH = "Stages/";
  static constexpr const char* STAGE_BEFORE_FOOT = "_Before";
  static constexpr const char* STAGE_AFTER_FOOT = "_After";

  int Id = 0;
  Ref<SceneObject> telopBefore;
  Ref<SceneObject> telopAfter;
  Ref<SceneObject> telopErase;  // shown on eraser stages only; optional
  // The ranges are never null, even before Init, but a default range runs from 0 to 0 and accepts
  // only 0.
  RangeRef DistanceRange = std::make_shared<RangeFloat>();
  RangeRef WidthRange = std::make_shared<RangeFloat>();
  RangeRef HeightRange = std::make_shared<RangeFloat>();

  // Set up by the scene.
  Ref<LineRenderer> _lineRenderer;
  Ref<ParticleSystem> _dustEff;
  Ref<LineDrawer> _lineDrawer;
  Ref<SceneObject> _stageParent;

  void Init(const ImageSetModel& model);
  void ClearCurrent();
  static std::string GetPathOfStageBefore(int id);
  static std::string GetPathOfStageAfter(int id);
  void SetNavigationActiveIfNeed(bool isActive);
  void SetImageAfter();
  void ShowAnswerLine();

  // Both are null before the first Init. EraserReveal compares the after instance to notice a new
  // stage.
  SceneObject* StageBeforeInstance() const { return _stageBeforeInstance.Get(); }
  SceneObject* StageAfterInstance() const { return _stageAfterInstance.Get(); }
  Image* SuccessArea() const { return _successArea.Get(); }

 private:
  static std::string PaddedId(int id);

  // These three are borrowed from the model; the two instances below are created by Init.
  Ref<LineRenderer> _answerLine;
  Ref<SceneObject> _navigation;
  Ref<Image> _successArea;
  Ref<SceneObject> _stageBeforeInstance;
  Ref<SceneObject> _stageAfterInstance;
};

}  // namespace dm
