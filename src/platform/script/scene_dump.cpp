// Scene tree dumps.
#include "platform/script/scene_dump.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/button.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"

namespace dm {

// Finds where objects lie on screen and writes the live scene tree as JSON. DumpSceneTree starts
// DumpObject at each live root, which recurses through live children and asks ScreenRectOf for the
// rectangle. That function takes the bounds of all four projected corners, so a rotated object
// gets its enclosing box, then flips y to a top-left origin: on a screen 800 high, corners from y
// 100 to 300 give y 500 and height 200.
std::optional<ScreenRect> ScreenRectOf(SceneObject& object) {
  Canvas* canvas = Canvas::RootCanvasOf(&object);
  if (!canvas) return std::nullopt;
  Vector3 corners[4];
  object.Transform().GetWorldCorners(corners);
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const Vector3& c : corners) {
    const Vector2 s = canvas->WorldToScreenPoint(c);
    minX = std::min(minX, s.x);
    maxX = std::max(maxX, s.x);
    minY = std::min(minY, s.y);
    maxY = std::max(maxY, s.y);
  }
  const float screenHeight = static_cast<float>(Screen::Height());
  return ScreenRect{minX, screenHeight - maxY, maxX - minX, maxY - minY};
}

namespace {

nlohmann::json DumpObject(SceneObject& object) {
  nlohmann::json j;
  j["name"] = object.Name();
  j["path"] = object.Path();
  j["active"] = object.ActiveInHierarchy();
  j["layer"] = object.Layer();
  nlohmann::json components = nlohmann::json::array();
  for (const auto& c : object.Components()) {
    if (!c->IsAlive()) continue;
    components.push_back(c->TypeName());
    // With several live Text components the last one's text stays, as each overwrites the key.
    if (auto* text = dynamic_cast<Text*>(c.get())) j["text"] = text->GetText();
    if (auto* button = dynamic_cast<Button*>(c.get())) j["interactable"] = button->Interactable();
  }
  j["components"] = std::move(components);
  // The key is left out, not null, for an object without a canvas.
  if (auto rect = ScreenRectOf(object)) {
    j["screen_rect"] = {std::round(rect->x), std::round(rect->y), std::round(rect->w), std::round(rect->h)};
  }
  nlohmann::json children = nlohmann::json::array();
  for (const auto& child : object.Children()) {
    if (child->IsAlive()) children.push_back(DumpObject(*child));
  }
  // Leaves have no "children" key, so readers must not expect one.
  if (!children.empty()) j["children"] = std::move(children);
  return j;
}

}  // namespace

nlohmann::json DumpSceneTree(const Engine& engine) {
  nlohmann::json roots = nlohmann::json::array();
  for (const auto& root : engine.Roots()) {
    if (root->IsAlive()) roots.push_back(DumpObject(*root));
  }
  return {{"scene", engine.ActiveSceneName()}, {"frame", engine.FrameCount()}, {"time", engine.Time()},
          {"objects", std::move(roots)}};
}

}  // namespace dm
