// The flying diamonds of a stage payout: ten diamonds burst from a start point, fly to the coin
// counter one after another, and each landing raises the wallet's total by one step.
#pragma once

#include <array>
#include <random>

#include "platform/component.h"
#include "platform/reactive.h"

namespace dm {

class DiamondAnimator : public Component {
 public:
  static constexpr int DIAMOND_COUNT = 10;
  static constexpr float SCATTER_SECONDS = 0.4f;
  static constexpr float SCATTER_RANGE = 10.0f;  // world units either way, on each axis
  static constexpr float FIRST_WAIT_SECONDS = 0.05f;
  static constexpr float WAIT_STEP_SECONDS = 0.04f;  // each diamond leaves this much after the one before
  static constexpr float FLIGHT_SECONDS = 0.7f;

  // Set up by the scene. From is the start point and the template the diamonds are copied from;
  // Target is where they land (the coin counter).
  Ref<RectTransform> From;
  Ref<RectTransform> Target;
  // Seeds the scatter (at the first animation), so a headless run with the same seed moves the same way.
  unsigned seed = 1;

  // Created on the first animation, then reused; children of this object's parent.
  std::array<Ref<SceneObject>, DIAMOND_COUNT> Diamonds;

  void OnDestroy() override;

  // Starts the animation and returns at once. Call again only after OnAnimEnd has fired: the
  // tweens of an earlier call keep running.
  void PlayAnimation(int prevCount, int nextCount);
  // One value-less event per PlayAnimation, when the tenth diamond has landed.
  Observable<Unit> OnAnimEnd() const { return _animEndSbj.AsObservable(); }

  // The total the wallet would show after landing `index` (0..9) when counting from prevCount to
  // nextCount: prevCount + (nextCount - prevCount) * (index + 1) / 10, truncated toward zero.
  static long long LandingTarget(int prevCount, int nextCount, int index);

 private:
  void PlaceDiamonds(Vector3 start);
  void FlyDiamond(int index, Vector3 start, Vector3 end, int step);
  void Land(int index, int step);

  Subject<Unit> _animEndSbj;
  std::mt19937 _random;
  bool _seeded = false;
};

}  // namespace dm
