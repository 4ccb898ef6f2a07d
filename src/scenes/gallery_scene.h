// The widget gallery scene "gallery": every UI widget on one 1080 × 1920 screen.
#pragma once

#include <string>

namespace dm {

class Engine;

inline constexpr const char* kGallerySceneName = "gallery";

// Registers the scene; pictures come from `assetDir` + "/ui".
void RegisterGalleryScene(Engine& engine, std::string assetDir = DOODLEMERE_ASSET_DIR);

}  // namespace dm
