// The gallery's painting sheet: a free-drawing Painter and the FlipTest effect, opened from the page.
#pragma once

#include <string>

namespace dm {

class Engine;
class SceneObject;

// Adds a "Paint" button to `page` (top right) that opens a sheet on its own overlay canvas, where a
// drag paints into a texture and a "Flip" button runs the flip effect on a picture.
void AddGalleryPainting(Engine& engine, SceneObject* page, const std::string& uiAssetDir);

}  // namespace dm
