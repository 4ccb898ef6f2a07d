// Setting a stage up from its model, and switching it to its solved state.
#include "stage/image_set.h"

#include <cstdio>

#include "platform/resources.h"
#include "platform/ui/image.h"
#include "platform/ui/line_renderer.h"
#include "platform/anim/particle_system.h"
#include "stage/line_drawer.h"

namespace dm {
namespace {

// Scene objects may be left out of a stage, so an empty reference is skipped here instead of being
// tested by every caller.
void SetActiveIfSet(const Ref<SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

// Pads to at least three digits: 7 gives "007", while 1234 stays "1234". Sixteen characters hold
// the longest int with its sign and terminator.
std::string ImageSet::PaddedId(int id) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%03d", id);
  return buffer;
}

// Id 7 gives "Stages/007_Before"; the name must match the resource exactly.
std::string ImageSet::GetPathOfStageBefore(int id) {
  return std::string(STAGES_DIRECTORY_PATH) + PaddedId(id) + STAGE_BEFORE_FOOT;
}

std::string ImageSet::GetPathOfStageAfter(int id) {
  return std::string(STAGES_DIRECTORY_PATH) + PaddedId(id) + STAGE_AFTER_FOOT;
}

// ClearCurrent has to run first: it works through the members, which still point at the old
// stage's objects until the lines below replace them. The ranges are shared with the model, not
// copied. The hint line and the guidance are only stored here and wait for ShowAnswerLine and
// SetNavigationActiveIfNeed.
void ImageSet::Init(const ImageSetModel& model) {
  ClearCurrent();

  Id = model.Id;
  telopBefore = model.TelopBefore;
  telopAfter = model.TelopAfter;
  _answerLine = model.AnswerLine;
  _successArea = model.AnswerArea;
  _navigation = model.Nav;
  DistanceRange = model.DistanceRange;
  WidthRange = model.WidthRange;
  HeightRange = model.HeightRange;

  if (_successArea) _successArea->Owner().SetActive(true);
  SetActiveIfSet(telopBefore, true);
  SetActiveIfSet(telopAfter, false);

  if (_lineRenderer) {
    _lineRenderer->startColor = model.inkColor;
    _lineRenderer->endColor = model.inkColor;
  }
  if (_dustEff) _dustEff->main.startColor = model.inkColor;
  if (_lineDrawer) _lineDrawer->SetIsEraserStage(model.IsEraserStage);

  SceneObject* parent = _stageParent.Get();
  // Both pictures are created up front and the after picture is hidden, so solving the stage is a
  // mere switch in SetImageAfter.
  _stageBeforeInstance = Resources::Instantiate(GetPathOfStageBefore(Id), parent);
  _stageAfterInstance = Resources::Instantiate(GetPathOfStageAfter(Id), parent);
  SetActiveIfSet(_stageAfterInstance, false);

  SetActiveIfSet(telopErase, model.IsEraserStage);
}

// Objects that came with the model are only hidden, as they belong to the scene; the two pictures
// made by Init are destroyed. With no stage set up yet every reference is empty and nothing
// happens.
void ImageSet::ClearCurrent() {
  SetActiveIfSet(_navigation, false);
  SetActiveIfSet(telopBefore, false);
  SetActiveIfSet(telopAfter, false);
  if (_answerLine) _answerLine->Owner().SetActive(false);
  if (_successArea) _successArea->Owner().SetActive(false);
  if (_stageBeforeInstance) Destroy(_stageBeforeInstance.Get());
  if (_stageAfterInstance) Destroy(_stageAfterInstance.Get());
}

void ImageSet::SetNavigationActiveIfNeed(bool isActive) { SetActiveIfSet(_navigation, isActive); }

void ImageSet::SetImageAfter() {
  SetActiveIfSet(telopBefore, false);
  SetActiveIfSet(telopAfter, true);
  if (_answerLine) _answerLine->Owner().SetActive(false);
  SetActiveIfSet(_navigation, false);
  SetActiveIfSet(_stageBeforeInstance, false);
  SetActiveIfSet(_stageAfterInstance, true);
  SetActiveIfSet(telopErase, false);
}

void ImageSet::ShowAnswerLine() {
  if (_answerLine) _answerLine->Owner().SetActive(true);
}

}  // namespace dm
