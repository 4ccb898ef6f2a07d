// Reading stage definitions: every stage is checked field by field; a bad one is reported, not loaded.
#include "stage/stage_catalog.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <sstream>

#include "platform/log.h"

namespace dm {
namespace {

using nlohmann::json;

// Both ends are required: a missing key or a value that is not a number throws, and Parse then
// leaves the whole stage out.
StageRange ReadRange(const json& j, const char* name) {
  const json& r = j.at(name);
  return {r.at("Min").get<float>(), r.at("Max").get<float>()};
}

// Check strokes may reach a little beyond the picture, never absurdly far (nor past what a float holds).
constexpr double kFarthestStrokeCoordinate = 100000;

Vector2 ReadPoint(const json& p) {
  if (!p.is_array() || p.size() != 2) throw std::invalid_argument("a point is not an [x, y] pair");
  const double x = p.at(0).get<double>(), y = p.at(1).get<double>();
  // The limit is tested on the doubles, before narrowing, because a value such as 1e300 does not
  // fit a float. Writing it as a negated "within limits" also turns NaN away, since every
  // comparison with NaN is false.
  if (!(std::fabs(x) <= kFarthestStrokeCoordinate && std::fabs(y) <= kFarthestStrokeCoordinate)) {
    throw std::invalid_argument("a point lies far outside the picture");
  }
  return {static_cast<float>(x), static_cast<float>(y)};
}

// Throws at the first problem, so one bad point discards the whole stroke; ReadStrokes catches it
// and goes on with the next.
StageStroke ReadStroke(const json& j) {
  StageStroke stroke;
  stroke.name = j.at("name").get<std::string>();
  if (stroke.name.empty()) throw std::invalid_argument("the name is empty");
  const json& points = j.at("points");
  if (!points.is_array() || points.empty()) throw std::invalid_argument("\"points\" is not a list of points");
  for (const json& p : points) stroke.points.push_back(ReadPoint(p));
  return stroke;
}

// A malformed entry is reported and skipped; the rest of the list and the stage itself stay.
std::vector<StageStroke> ReadStrokes(const json& j, const char* key, int stageId, std::vector<std::string>& errors) {
  std::vector<StageStroke> strokes;
  // A stage without this key simply has no check strokes, which is not reported as an error.
  if (!j.contains(key)) return strokes;
  const json& list = j.at(key);
  const std::string where = "stage " + std::to_string(stageId) + ": " + key;
  if (!list.is_array()) {
    errors.push_back(where + " is not a list; it is ignored");
    return strokes;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    // The try sits inside the loop so that one failure costs one entry. With an unnamed stroke
    // third in the list, stage 7 reports "stage 7: strokes_that_solve entry 2 is malformed and
    // left out: the name is empty".
    try {
      strokes.push_back(ReadStroke(list[i]));
    } catch (const std::exception& e) {
      errors.push_back(where + " entry " + std::to_string(i) + " is malformed and left out: " + e.what());
    }
  }
  return strokes;
}

// Fields read with at() are required, those with value() optional; either throws on a wrong type,
// and that rejects the stage. Only check-stroke problems go to `errors` without throwing.
StageDefinition ReadStage(const json& j, std::vector<std::string>& errors) {
  StageDefinition s;
  s.id = j.at("Id").get<int>();
  s.captionBefore = j.value("caption_before", "");
  s.captionAfter = j.value("caption_after", "");
  // Falls back to the caption read just above, so those two lines must come first.
  s.captionBeforeJa = j.value("caption_before_ja", s.captionBefore);
  s.captionAfterJa = j.value("caption_after_ja", s.captionAfter);
  const json& area = j.at("answer_area");
  s.answerArea = {area.at("x").get<float>(), area.at("y").get<float>(), area.at("w").get<float>(),
                  area.at("h").get<float>(), area.value("rotation", 0.0f)};
  for (const json& p : j.value("answer_line", json::array())) {
    s.answerLine.push_back({p.at(0).get<float>(), p.at(1).get<float>()});
  }
  if (j.contains("nav")) {
    const json& n = j.at("nav");
    s.nav = StageNav{{n.at("x").get<float>(), n.at("y").get<float>()}, n.value("radius", 80.0f)};
  }
  for (const json& f : j.value("faces", json::array())) {
    s.faces.push_back({{f.at("x").get<float>(), f.at("y").get<float>()}, f.value("w", 100.0f), f.value("offset", 0.0f)});
  }
  s.distanceRange = ReadRange(j, "distance_range");
  s.widthRange = ReadRange(j, "width_range");
  s.heightRange = ReadRange(j, "height_range");
  // Without this key the default opaque black stays; with it, all four components must be present,
  // as at() throws on a shorter list.
  if (j.contains("ink_color")) {
    const json& c = j.at("ink_color");
    for (size_t i = 0; i < 4; ++i) s.inkColor[i] = c.at(i).get<float>();
  }
  s.isEraserStage = j.value("is_eraser_stage", false);
  s.strokesThatSolve = ReadStrokes(j, "strokes_that_solve", s.id, errors);
  s.strokesThatFail = ReadStrokes(j, "strokes_that_fail", s.id, errors);
  return s;
}

}  // namespace

bool StageArea::Contains(Vector2 p) const {
  const Vector2 center{x + w * 0.5f, y + h * 0.5f};
  // Undo the clockwise rotation (y down) to test against the axis-aligned rectangle.
  const float r = -rotation * kDegToRad;
  const Vector2 d = p - center;
  // Example: a 200 x 100 area at (0, 0) turned 90 degrees has its centre at (100, 50). The point
  // (100, 140) gives d = (0, 90) and local = (90, 0), which is inside; unturned, 90 would exceed
  // the half height of 50. Points on the edge count as inside.
  const Vector2 local{d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r)};
  return std::fabs(local.x) <= w * 0.5f && std::fabs(local.y) <= h * 0.5f;
}

// Bad content does not throw out of here: the caller gets the stages that could be read, in file
// order, and must look at `errors` for the rest.
StageCatalog StageCatalog::Parse(const std::string& jsonText) {
  StageCatalog catalog;
  json root;
  try {
    root = json::parse(jsonText);
  } catch (const std::exception& e) {
    catalog.errors.push_back(std::string("stage file is not valid JSON: ") + e.what());
    return catalog;
  }
  // The order of the tests matters: indexing by key throws on a root that is not an object.
  if (!root.is_object() || !root.contains("stages") || !root["stages"].is_array()) {
    catalog.errors.push_back("stage file has no \"stages\" list");
    return catalog;
  }
  std::set<int> ids;
  int index = 0;
  for (const json& entry : root["stages"]) {
    try {
      std::vector<std::string> strokeErrors;
      StageDefinition s = ReadStage(entry, strokeErrors);
      catalog.errors.insert(catalog.errors.end(), strokeErrors.begin(), strokeErrors.end());
      // The first stage with an id wins. An id is recorded only once its stage was read whole, so
      // a malformed entry does not block a later good one with the same id.
      if (!ids.insert(s.id).second) {
        catalog.errors.push_back("stage " + std::to_string(s.id) + " appears twice");
        continue;
      }
      catalog.stages.push_back(std::move(s));
    } catch (const std::exception& e) {
      catalog.errors.push_back("stage entry " + std::to_string(index) + " is malformed: " + e.what());
    }
    ++index;
  }
  return catalog;
}

StageCatalog StageCatalog::Load(const std::filesystem::path& jsonFile) {
  std::ifstream in(jsonFile);
  if (!in) {
    StageCatalog catalog;
    catalog.errors.push_back("cannot read stage file " + jsonFile.string());
    return catalog;
  }
  // An empty file gets this far and is reported by Parse as invalid JSON.
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str());
}

// The pointer refers into `stages`, so it lasts only while the catalog lives and that vector is
// not changed; an unknown id gives null.
const StageDefinition* StageCatalog::Find(int id) const {
  for (const auto& s : stages) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

std::filesystem::path StageModelsFile(const std::filesystem::path& assetDir) {
  return assetDir / kStageFolder / kStageModelsFile;
}

std::filesystem::path StagePictureFile(const std::filesystem::path& assetDir, const std::string& resourcePath) {
  // The ending is appended, not substituted, so a dot within the resource path survives:
  // "Stages/a.b" becomes "Stages/a.b.svg".
  return assetDir / (resourcePath + ".svg");
}

}  // namespace dm
