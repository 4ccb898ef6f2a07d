// The full-screen view of a simulated interstitial or rewarded ad: drawn above everything, it takes
// every pointer event while up, so the game beneath gets none.
#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/services/simulated_ad_creative.h"
#include "platform/services/simulated_ad_widgets.h"

namespace dm {

class Button;
class Text;

enum class FullscreenAdKind { Interstitial, Rewarded };

struct FullscreenAdTiming {
  double closeDelaySeconds = 0;  // interstitial: BtnAdClose appears after this
  double rewardSeconds = 0;      // rewarded: the countdown's length
};

// What the view tells its network. Each runs on the main thread, from a frame or a tap.
struct FullscreenAdCallbacks {
  std::function<void()> onReward;   // rewarded only: once, when the countdown ends
  std::function<void()> onClicked;  // the player tapped the creative's button
  std::function<void()> onClosed;   // the player closed the ad; the view is already gone
};

class SimulatedAdOverlay : public Component {
 public:
  // Above every canvas of the game, including the banner.
  static constexpr int kSortOrder = 32000;
  static constexpr const char* kObjectName = "AdOverlay";
  static constexpr const char* kCloseButtonName = "BtnAdClose";

  SimulatedAdOverlay(FullscreenAdKind kind, FullscreenAdTiming timing, FullscreenAdCallbacks callbacks);

  // Builds the view on a new root object that survives scene loads, shown from this frame on.
  static SimulatedAdOverlay* Open(Engine& engine, FullscreenAdKind kind, const AdCreative& creative,
                                  FullscreenAdTiming timing, FullscreenAdCallbacks callbacks);

  void Update() override;

  // What BtnAdClose does: removes the view, then reports the close.
  void Close();
  bool IsClosable() const;
  bool HasRewarded() const { return _rewarded; }
  FullscreenAdKind Kind() const { return _kind; }

 private:
  void Build(const AdCreative& creative);
  double Elapsed() const;
  void RefreshCountdown();
  void OnBack();

  FullscreenAdKind _kind;
  FullscreenAdTiming _timing;
  FullscreenAdCallbacks _callbacks;
  double _shownAt = 0;
  bool _rewarded = false;
  bool _closed = false;
  Ref<Button> _close;
  Ref<Text> _countdown;
};

}  // namespace dm
