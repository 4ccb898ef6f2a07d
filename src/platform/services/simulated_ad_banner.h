// The view of a simulated banner: a strip at the bottom centre of the screen, its background the
// colour the game set (opaque black for this game), the creative inside once an ad has loaded.
#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/services/simulated_ad_creative.h"
#include "platform/services/simulated_ad_widgets.h"

namespace dm {

class SimulatedAdBanner : public Component {
 public:
  // Above the game's canvases, below the full-screen ads.
  static constexpr int kSortOrder = 31000;
  static constexpr const char* kObjectName = "AdBanner";
  // A phone banner: the full width, 50 device-independent points high (2.8 pixels each on a
  // 1080-pixel-wide phone).
  static constexpr float kWidth = 1080;
  static constexpr float kHeight = 140;

  // Builds the banner, hidden, on a root object that survives scene loads.
  static SimulatedAdBanner* Create(Engine& engine, const Color& background);

  // Run when the player taps the banner (the strip, filled or not).
  std::function<void()> onClicked;

  void SetBackground(const Color& color);
  void ShowCreative(const AdCreative& creative);
  void SetVisible(bool visible);
  bool IsVisible() const;

 private:
  void Build(const Color& background);

  Ref<SceneObject> _strip;
  Ref<SceneObject> _creative;
};

}  // namespace dm
