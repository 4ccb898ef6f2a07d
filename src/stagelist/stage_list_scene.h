// Builds the stage list: its open button on the stage screen's HUD and the overlay on a canvas of
// its own above the stage screen.
#pragma once

namespace dm {

class SceneObject;
class StageListManager;
struct SceneKit;

// The overlay starts closed; its manager sits on an always-active root object of its own.
StageListManager* BuildStageListScene(SceneKit& kit, SceneObject* hud, bool japanese);

}  // namespace dm
