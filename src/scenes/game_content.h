// The game's authored content as one read-only bundle: the asset folder, the stage models and the
// start-up choices (language, random seed) that every scene builder shares.
#pragma once

#include <filesystem>
#include <memory>

#include "stage/stage_catalog.h"

namespace dm {

struct GameContent {
  std::filesystem::path assetDir;
  StageCatalog catalog;
  bool japanese = false;
  unsigned seed = 1;

  // Reads the stage models from the asset folder's stage folder; problems are logged as errors and
  // kept in `catalog.errors` (a stage with a problem is left out).
  static std::shared_ptr<const GameContent> Load(const std::filesystem::path& assetDir, bool japanese, unsigned seed);
};

}  // namespace dm
