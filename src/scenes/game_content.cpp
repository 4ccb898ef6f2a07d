// Loading the game's content bundle.
#include "scenes/game_content.h"

#include <system_error>

#include "platform/log.h"

namespace dm {
namespace {

// Asset folders made before stage models moved beside the pictures kept them in a lower-case
// "stages" folder; say so plainly instead of a bare "cannot read".
void ExplainOldLayout(const std::filesystem::path& assetDir, StageCatalog& catalog) {
  std::error_code error;
  const std::filesystem::path old = assetDir / "stages" / kStageModelsFile;
  if (std::filesystem::exists(StageModelsFile(assetDir), error) || !std::filesystem::is_regular_file(old, error)) {
    return;
  }
  catalog.errors.push_back("stage models found at " + old.string() + ", which is no longer read: move them to " +
                           StageModelsFile(assetDir).string() + " beside the pictures; no stages loaded");
}

}  // namespace

std::shared_ptr<const GameContent> GameContent::Load(const std::filesystem::path& assetDir, bool japanese,
                                                     unsigned seed) {
  auto content = std::make_shared<GameContent>();
  content->assetDir = assetDir;
  content->catalog = StageCatalog::Load(StageModelsFile(assetDir));
  ExplainOldLayout(assetDir, content->catalog);
  for (const std::string& error : content->catalog.errors) Log::Error(error);
  content->japanese = japanese;
  content->seed = seed;
  return content;
}

}  // namespace dm
