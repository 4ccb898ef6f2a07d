// The consent screen: a full-screen card that covers the stage screen until the player agrees,
// with the accept button and the two legal links, and the gate that holds the game back.
#pragma once

namespace dm {

class GDPRManager;
class Settings;
struct SceneKit;

// Builds the screen with its gate; its lists start empty and the game scene fills them. Build it
// before anything the gate will hold back, so that its Start runs first.
GDPRManager* BuildConsentScene(SceneKit& kit, const Settings& settings, bool japanese);

}  // namespace dm
