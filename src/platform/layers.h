// The project's table of object layers.
#pragma once

#include <string>
#include <string_view>

namespace dm {

namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kUI = 5;
inline constexpr int kCorrectArea = 9;
}  // namespace layers

// Layer number for a name, or -1 when no layer has that name.
int NameToLayer(std::string_view name);
// Name of a layer, or "" for an unnamed layer.
std::string LayerToName(int layer);

}  // namespace dm
