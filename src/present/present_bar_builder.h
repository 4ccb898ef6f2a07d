// Builds the present progress bar of the stage screen's HUD.
#pragma once

namespace dm {

class PresentProgress;
class SceneObject;
struct SceneKit;

// A centred row under the picture card: four pill parts and a round present part, each pulsing
// while it is the current one. Hidden parts drop out of the row, so the short bar stays centred.
PresentProgress* BuildPresentBar(SceneKit& kit, SceneObject* hud);

}  // namespace dm
