// The gallery's painting sheet: a free-drawing Painter and the FlipTest effect, opened from the page.
#pragma once

namespace dm {

class SceneObject;
struct SceneKit;

// Adds a "Paint" button to `page` (top right) that opens a sheet on its own overlay canvas, where a
// drag paints into a texture and a "Flip" button runs the flip effect on a picture.
void AddGalleryPainting(SceneKit& kit, SceneObject* page);

}  // namespace dm
