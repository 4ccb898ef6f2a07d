// The builders of the game's scenes: the loading scene and "GameScene" (the stage screen).
#pragma once

#include <memory>

#include "platform/engine.h"
#include "scenes/game_content.h"

namespace dm {

inline constexpr const char* kLoadingSceneName = "Loading";
inline constexpr const char* kGameSceneName = "GameScene";

// Registers the loading scene, the game scene and the stage pictures' resource paths.
void RegisterGameScenes(Engine& engine, std::shared_ptr<const GameContent> content);

// Picture units (1000 x 1000, origin top-left, y down) to the stage screen's world units.
Vector3 PicturePointToWorld(Vector2 picturePoint);
// The world rectangle of the picture on the stage screen.
inline constexpr float kPictureSize = 1000.0f;
inline constexpr float kPictureCenterX = 540.0f;
inline constexpr float kPictureCenterY = 1000.0f;

}  // namespace dm
