// Where the game's pictures, models and settings live: beside an installed executable
// (<prefix>/bin/doodlemere reads <prefix>/share/doodlemere), in the source tree for a build-tree
// run, or wherever $DOODLEMERE_ASSETS points.
#pragma once

#include <filesystem>
#include <optional>

namespace dm {

// The installed layout's asset folder for an executable at `executable`, if it holds settings.json.
std::optional<std::filesystem::path> InstalledAssetDir(const std::filesystem::path& executable);

// The folder the game reads its assets from: $DOODLEMERE_ASSETS, else the installed layout beside
// the running executable, else the source tree the build was made from.
std::filesystem::path LocateAssetDir();

}  // namespace dm
