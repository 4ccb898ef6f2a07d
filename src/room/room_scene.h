// Builds the room's objects: the open button with its badge on the stage screen's HUD, and the
// room screen on a canvas of its own above the stage screen.
#pragma once

namespace dm {

class RoomManager;
class SceneObject;
struct SceneKit;

// The room screen starts closed; its manager sits on an always-active root object of its own, so
// the room's coin label and badge follow the total while the room is closed.
RoomManager* BuildRoomScene(SceneKit& kit, SceneObject* hud, unsigned seed, bool japanese);

}  // namespace dm
