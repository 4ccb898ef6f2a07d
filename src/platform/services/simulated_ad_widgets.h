// Small widget builders shared by the simulated ad network's full-screen and banner views.
#pragma once

#include <string>

#include "platform/math.h"
#include "platform/render/geometry.h"

namespace dm {

class Button;
class Engine;
class SceneObject;

// Widgets shared by the full-screen and banner views; sizes are in the parent's units.
namespace ad_widgets {
SceneObject* Node(Engine& engine, SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 size,
                  Vector2 position);
SceneObject* Stretched(Engine& engine, SceneObject* parent, const std::string& name);
void Panel(SceneObject* object, const Color& color, float cornerRadius, bool raycast);
void Label(SceneObject* object, const std::string& text, float size, const Color& color, bool bold);
// A root object with an overlay canvas (world units are screen pixels) at the given sort order.
SceneObject* OverlayRoot(Engine& engine, const std::string& name, int sortOrder);
// A rounded button with a centred label; its face is the ray-cast target.
Button* RoundButton(Engine& engine, SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 size,
                    Vector2 position, const Color& color, const std::string& label, const Color& labelColor);
}  // namespace ad_widgets

}  // namespace dm
