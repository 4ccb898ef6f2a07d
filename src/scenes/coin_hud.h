// The stage screen's coin counter and the flying diamonds that fill it, built on the HUD.
#pragma once

namespace dm {

class DiamondAnimator;
class SceneObject;
class Text;
struct SceneKit;

struct CoinHud {
  Text* totalCoinText = nullptr;
  DiamondAnimator* diamonds = nullptr;
};

// A paper pill in the HUD's top-left corner with a diamond and the total, and the diamond
// animator that sends its diamonds from above the Next button to the pill's diamond.
CoinHud BuildCoinHud(SceneKit& kit, SceneObject* hud, unsigned seed);

}  // namespace dm
