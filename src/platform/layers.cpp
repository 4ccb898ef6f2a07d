// Layer names: the hit test of the line drawer looks for "CorrectArea" by name.
#include "platform/layers.h"

#include <array>

namespace dm {
namespace {

constexpr std::array<std::string_view, 32> kLayerNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "", "CorrectArea",
};

}  // namespace

int NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  for (size_t i = 0; i < kLayerNames.size(); ++i) {
    if (kLayerNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::string LayerToName(int layer) {
  if (layer < 0 || layer >= static_cast<int>(kLayerNames.size())) return "";
  return std::string(kLayerNames[static_cast<size_t>(layer)]);
}

}  // namespace dm
