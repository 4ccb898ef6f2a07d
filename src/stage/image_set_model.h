// One stage as the stage screen knows it: its id, its objects in the game scene and its ranges.
#pragma once

#include "platform/object.h"
#include "platform/render/geometry.h"
#include "platform/scene_object.h"
#include "stage/range_float.h"

namespace dm {

class Image;
class LineRenderer;

struct ImageSetModel {
  int Id = 0;
  Ref<Image> AnswerArea;          // the correct area, on the "CorrectArea" layer
  Ref<SceneObject> TelopBefore;   // caption while unsolved
  Ref<SceneObject> TelopAfter;    // caption once solved
  Ref<LineRenderer> AnswerLine;   // the model answer stroke, hidden until a hint; may be empty
  Ref<SceneObject> Nav;           // guidance on the first pass through the stages; may be empty
  RangeRef DistanceRange = std::make_shared<RangeFloat>();
  RangeRef WidthRange = std::make_shared<RangeFloat>();
  RangeRef HeightRange = std::make_shared<RangeFloat>();
  Color inkColor{0, 0, 0, 1};
  bool IsEraserStage = false;
};

}  // namespace dm
