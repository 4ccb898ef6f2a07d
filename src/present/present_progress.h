// The present progress bar on the stage screen: one part per stage of the current cycle, the last
// part standing for the present (a pen skin), laid out from the level number alone.
#pragma once

#include <vector>

#include "platform/anim/animator.h"
#include "platform/component.h"
#include "platform/render/geometry.h"
#include "platform/ui/image.h"

namespace dm {

// The first cycle is short (a present after firstPartCount stages); every later cycle has one stage
// per part. Each part's object carries an animator whose float parameter "Speed" runs its animation.
class PresentProgress : public Component {
 public:
  static constexpr const char* SPEED_PARAMETER = "Speed";

  // Set up by the scene: the parts in order (the last one is the present) and their colours.
  std::vector<Ref<Image>> _progressParts;
  Color _colorComplete;
  Color _colorCurrent;
  Color _colorNotComplete;

  void Start() override;

  // The level's position within its cycle (levels count from 1).
  int GetIndexFromLevel(int level) const;
  // True when clearing `level` earns a present: it is the last stage of its cycle.
  bool IsPresentPhase(int level) const;
  // Earlier parts complete, the level's part current and animating, later parts not complete.
  void SetCurrentPhaseFromLevelBefore(int level);
  // The current part turns complete and keeps animating; every other part stands still.
  void SetCurrentPhaseComplete();

  int CurrentIndex() const { return currentIndex; }
  int FirstPartCount() const { return firstPartCount; }
  // The parts the last layout showed, in their order on the bar (all parts before any layout).
  const std::vector<Ref<Image>>& ShownParts() const { return _shownParts.empty() ? _progressParts : _shownParts; }

 private:
  int PartCount() const { return static_cast<int>(_progressParts.size()); }
  void BuildAnimatorsIfNeed();
  void LayOutFirstCycle();
  void LayOutFullBar();
  void StylePart(int position, Image& part, Animator* animator);
  static void Restart(Animator& animator);

  int currentIndex = 0;
  const int firstPartCount = 3;
  std::vector<Ref<Animator>> _progressAnimators;
  bool _animatorsBuilt = false;
  // The arrangement of the last layout, which the completion marks against.
  std::vector<Ref<Image>> _shownParts;
  std::vector<Ref<Animator>> _shownAnimators;
};

}  // namespace dm
