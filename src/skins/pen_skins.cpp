// The list of pen skins and where their pictures live.
#include "skins/pen_skins.h"

#include <cstdio>
#include <string>

namespace dm {
namespace {

// Ids are the numbers in the file names; a new skin goes at the end, so stored unlocks stay put.
constexpr const char* kSkinNames[] = {"sunny", "mint", "berry", "ocean", "candy", "midnight", "leaf", "rainbow"};

}  // namespace

std::vector<SkinImageSet> LoadPenSkins(const std::filesystem::path& assetDir) {
  std::vector<SkinImageSet> skins;
  int id = 0;
  for (const char* name : kSkinNames) {
    char stem[64];
    std::snprintf(stem, sizeof(stem), "%02d_%s", id, name);
    const std::filesystem::path base = assetDir / "skins";
    SkinImageSet skin;
    skin.Id = id;
    skin.Applyed = Sprite::FromFile((base / (std::string(stem) + "_applyed.svg")).string());
    skin.CollectionIcon = Sprite::FromFile((base / (std::string(stem) + "_icon.svg")).string());
    skin.GiftPageSprite = Sprite::FromFile((base / (std::string(stem) + "_gift.svg")).string());
    skins.push_back(std::move(skin));
    ++id;
  }
  return skins;
}

}  // namespace dm
