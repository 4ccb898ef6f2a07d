// The authored stage definitions read from assets/Stages/stages.json, beside the stage pictures.
//
// Picture coordinates: 1000 x 1000 units, origin at the top-left, y down (as in the SVG files).
// One picture unit is one world unit of the stage screen, so ranges are in picture units.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace dm {

struct StageArea {
  float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size, picture units
  float rotation = 0;                // degrees, clockwise about the centre (as in SVG)
  bool Contains(Vector2 picturePoint) const;
};

struct StageNav {
  Vector2 center;
  float radius = 80;
};

struct StageFace {
  Vector2 center;
  float width = 100;
  float offset = 0;  // phase of the blink animation, seconds
};

struct StageRange {
  float Min = 0;
  float Max = 0;
};

// A stroke a person might draw on the stage, kept with the stage so that the stage check can play it:
// a one-point list is a tap.
struct StageStroke {
  std::string name;
  std::vector<Vector2> points;  // picture units
};

struct StageDefinition {
  int id = 0;
  std::string captionBefore, captionAfter, captionBeforeJa, captionAfterJa;
  StageArea answerArea;
  std::vector<Vector2> answerLine;  // picture units
  std::optional<StageNav> nav;
  std::vector<StageFace> faces;
  StageRange distanceRange, widthRange, heightRange;
  float inkColor[4] = {0, 0, 0, 1};
  bool isEraserStage = false;
  // Natural drawings of the missing thing that must solve the stage, and strokes that must not.
  std::vector<StageStroke> strokesThatSolve, strokesThatFail;
};

struct StageCatalog {
  std::vector<StageDefinition> stages;
  // Problems found while reading (a stage with a problem is left out; a malformed check stroke is left
  // out alone, since the stage still plays without it).
  std::vector<std::string> errors;

  static StageCatalog Load(const std::filesystem::path& jsonFile);
  static StageCatalog Parse(const std::string& jsonText);
  const StageDefinition* Find(int id) const;
};

// The one folder of stage content under the asset folder: models, pictures and the shared eye
// pictures. Its name is also the first part of the pictures' resource paths ("Stages/007_Before").
inline constexpr const char* kStageFolder = "Stages";
inline constexpr const char* kStageModelsFile = "stages.json";

// assets/Stages/stages.json.
std::filesystem::path StageModelsFile(const std::filesystem::path& assetDir);
// The picture file of a resource path such as "Stages/007_Before": assets/Stages/007_Before.svg.
std::filesystem::path StagePictureFile(const std::filesystem::path& assetDir, const std::string& resourcePath);

}  // namespace dm
