// Copies of a small picture element (a diamond, a coin) made at run time from a template in the scene.
#pragma once

namespace dm {

class SceneObject;

// A new object under `parent` that looks like `source`: its name, layer, placement, active flag
// and Image components (picture, colour, corner radius, aspect, ray-cast flag), with its children
// copied the same way. Other components are behaviour, not looks, and are left out.
SceneObject* CopyUiElement(const SceneObject& source, SceneObject* parent);

}  // namespace dm
