// The cross-promotion button's place on the stage screen: beside Next, a card that plays the
// clip of one of our other games under a "more games" caption, with the game's name.
#pragma once

#include <vector>

#include "shell/our_game_video_data_set.h"

namespace dm {

class Button;
class SceneObject;
class Settings;
struct SceneKit;

// One entry per promoted game of the settings, each with its clip (all of one size).
std::vector<OurGameVideoDataSet> PromotedGameEntries(const Settings& settings);

// The button "BtnCrossPromo" on `hud`; its clip is picked when it is created.
Button* BuildCrossPromoButton(SceneKit& kit, SceneObject* hud, const Settings& settings);

}  // namespace dm
