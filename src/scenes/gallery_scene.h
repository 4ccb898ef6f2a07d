// The widget gallery scene "gallery": every UI widget on one 1080 × 1920 screen.
#pragma once

#include <filesystem>

namespace dm {

class Engine;

inline constexpr const char* kGallerySceneName = "gallery";

// Registers the scene; pictures come from the asset folder's "ui" folder.
void RegisterGalleryScene(Engine& engine, const std::filesystem::path& assetDir = DOODLEMERE_ASSET_DIR);

}  // namespace dm
