// The loading scene: title, a striped bar that fills on its timetable, then "GameScene".
#pragma once

#include <filesystem>

#include "platform/engine.h"

namespace dm {

void RegisterLoadingScene(Engine& engine, const std::filesystem::path& assetDir);

}  // namespace dm
