// The loading scene: title, a striped bar that fills on its timetable, then "GameScene".
#pragma once

#include <filesystem>

#include "platform/engine.h"

namespace dm {

// `japanese`: the subtitle and the loading line in Japanese (the player's system language).
void RegisterLoadingScene(Engine& engine, const std::filesystem::path& assetDir, bool japanese);

}  // namespace dm
