// What the simulated ad network shows as an ad: one of the promoted games, drawn as a card.
#pragma once

#include <string>
#include <vector>

#include "platform/render/geometry.h"

namespace dm {

struct AdCreative {
  std::string title;      // the promoted game's name
  std::string pageUrl;    // its store page
  Color tint;             // the card's colour
};

// The creative for entry `index` of the promoted games (wrapping round); a neutral house ad when
// the list is empty. The name is taken from the page's address ("…id=com.example.inkpond" → "Inkpond").
AdCreative CreativeFor(const std::vector<std::string>& promotedGames, int index);
std::string GameNameFromPage(const std::string& pageUrl);

}  // namespace dm
