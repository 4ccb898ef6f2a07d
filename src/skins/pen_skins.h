// The game's pen skins as authored under assets/skins/, in unlock order (the first one is free).
#pragma once

#include <filesystem>
#include <vector>

#include "skins/skin_image_set.h"

namespace dm {

// Pictures are "skins/NN_<name>_applyed.svg", "_icon.svg" and "_gift.svg"; the cursor's picture keeps
// the pencil's tip at its lower-left corner, where the cursor is pinned to the pointer.
std::vector<SkinImageSet> LoadPenSkins(const std::filesystem::path& assetDir);

}  // namespace dm
