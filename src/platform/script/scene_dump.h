// The scene tree as JSON, for scripts and reviewers: what exists, what is shown, where it is on screen.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/engine.h"
#include "platform/ui/canvas.h"

namespace dm {

// Screen rectangle of an object's RectTransform in pixels, origin at the TOP-left (as screenshots
// and script coordinates are), or nothing when the object is not under a canvas.
struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
  Vector2 CenterLowerLeftOrigin(float screenHeight) const { return {x + w * 0.5f, screenHeight - (y + h * 0.5f)}; }
};
std::optional<ScreenRect> ScreenRectOf(SceneObject& object);

// Every object: name, path, active in hierarchy, layer, component type names, a text label's
// text, a button's interactable flag and the screen rectangle.
nlohmann::json DumpSceneTree(const Engine& engine);

}  // namespace dm
