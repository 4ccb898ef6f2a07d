// The diamond payout: placement of the reused diamonds, their tween sequences, and each landing.
#include "rewards/diamond_animator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "platform/anim/tween.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "rewards/total_coin_observer.h"
#include "rewards/ui_element_copy.h"
#include "shell/taptic_active_manager.h"

namespace dm {
namespace {

int AddClamped(int total, long long step) {
  return static_cast<int>(std::clamp(static_cast<long long>(total) + step, static_cast<long long>(INT_MIN),
                                     static_cast<long long>(INT_MAX)));
}

}  // namespace

void DiamondAnimator::OnDestroy() {
  // Hidden, not destroyed: they are siblings of this object, and destroying objects while the
  // engine takes their parent apart would pull them out from under it. The scene frees them.
  for (Ref<SceneObject>& diamond : Diamonds) {
    if (diamond) diamond->SetActive(false);
    diamond.Reset();
  }
}

long long DiamondAnimator::LandingTarget(int prevCount, int nextCount, int index) {
  const float fraction = std::clamp(static_cast<float>(index + 1) / static_cast<float>(DIAMOND_COUNT), 0.0f, 1.0f);
  const float part = static_cast<float>(static_cast<long long>(nextCount) - prevCount) * fraction;
  // The sum in double: a float cannot hold every total above 2^24, and the truncation must see
  // the exact sum.
  return static_cast<long long>(std::trunc(static_cast<double>(prevCount) + static_cast<double>(part)));
}

void DiamondAnimator::PlayAnimation(int prevCount, int nextCount) {
  // Each landing adds its own step to the wallet's current total instead of setting the total, so
  // coins earned or spent elsewhere during the flight are kept.
  if (!_seeded) {
    _random.seed(seed);
    _seeded = true;
  }
  std::array<long long, DIAMOND_COUNT> steps{};
  long long before = prevCount;
  for (int i = 0; i < DIAMOND_COUNT; ++i) {
    const long long target = LandingTarget(prevCount, nextCount, i);
    steps[static_cast<size_t>(i)] = target - before;
    before = target;
  }

  if (!From || !Target) {
    Log::Error("DiamondAnimator: From or Target is not set; the coins are paid without the flight");
    for (int i = 0; i < DIAMOND_COUNT; ++i) Land(i, static_cast<int>(steps[static_cast<size_t>(i)]));
    return;
  }
  const Vector3 start = From->Position();
  const Vector3 end = Target->Position();
  PlaceDiamonds(start);
  for (int i = 0; i < DIAMOND_COUNT; ++i) FlyDiamond(i, start, end, static_cast<int>(steps[static_cast<size_t>(i)]));
}

void DiamondAnimator::PlaceDiamonds(Vector3 start) {
  for (size_t i = 0; i < Diamonds.size(); ++i) {
    Ref<SceneObject>& slot = Diamonds[i];
    if (!slot) {
      SceneObject* copy = CopyUiElement(From->Owner(), Owner().Parent());
      copy->SetName("Diamond" + std::to_string(i));
      copy->Transform().SetLocalRotation(0);
      slot = copy;
    }
    slot->Transform().SetPosition(start);
    // Every diamond flies, whether or not the template itself is shown.
    slot->SetActive(true);
  }
}

void DiamondAnimator::FlyDiamond(int index, Vector3 start, Vector3 end, int step) {
  std::uniform_real_distribution<float> scatter(-SCATTER_RANGE, SCATTER_RANGE);
  const float rx = scatter(_random);
  const float ry = scatter(_random);
  SceneObject& diamond = *Diamonds[static_cast<size_t>(index)];
  RectTransform& transform = diamond.Transform();
  Sequence sequence = Sequence::Create();
  sequence.Append(DoMove(transform, start + Vector3{rx, ry, 0}, SCATTER_SECONDS).SetEase(Ease::OutQuad))
      .AppendInterval(FIRST_WAIT_SECONDS + WAIT_STEP_SECONDS * static_cast<float>(index))
      .Append(DoMove(transform, end, FLIGHT_SECONDS).SetEase(Ease::OutCubic))
      .AppendCallback([this, index, step] { Land(index, step); });
  sequence.SetLink(diamond).SetLink(*this);
}

void DiamondAnimator::Land(int index, int step) {
  if (SceneObject* diamond = Diamonds[static_cast<size_t>(index)].Get()) diamond->SetActive(false);
  if (TotalCoinObserver* wallet = TotalCoinObserver::SingletonPtr()) {
    wallet->Coin.SetValue(AddClamped(wallet->Coin.Value(), step));
  } else {
    Log::Warning("DiamondAnimator: no coin wallet; this landing pays nothing");
  }
  if (TapticActiveManager* taptic = TapticActiveManager::Instance()) taptic->Impact();
  if (index == DIAMOND_COUNT - 1) _animEndSbj.OnNext();
}

}  // namespace dm
