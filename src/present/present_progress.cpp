// Laying the present progress bar out for a level and marking its current part complete.
#include "present/present_progress.h"

#include <string>

#include "platform/log.h"

namespace dm {
namespace {

// A position within a cycle of `length` stages, non-negative for any level.
int PositionIn(int offset, int length) {
  // An empty bar has length 0, and the remainder below would be undefined.
  if (length <= 0) return 0;
  const int r = offset % length;
  // The remainder keeps the sign of the offset: level 0 gives -1 % 3 = -1, which becomes 2.
  return r < 0 ? r + length : r;
}

}  // namespace

void PresentProgress::Start() { BuildAnimatorsIfNeed(); }

int PresentProgress::GetIndexFromLevel(int level) const {
  // With five parts, levels 1 to 3 give 0 to 2, level 4 starts the next cycle at 0, level 8 gives
  // 4 and level 9 gives 0 again.
  if (firstPartCount >= level) return PositionIn(level - 1, firstPartCount);
  return PositionIn(level - firstPartCount - 1, PartCount());
}

bool PresentProgress::IsPresentPhase(int level) const {
  const int cycleLength = firstPartCount >= level ? firstPartCount : PartCount();
  return GetIndexFromLevel(level) == cycleLength - 1;
}

void PresentProgress::SetCurrentPhaseFromLevelBefore(int level) {
  currentIndex = GetIndexFromLevel(level);
  // Both layouts index the animators by part, so the list must exist even when this is called
  // before Start.
  BuildAnimatorsIfNeed();
  if (level <= firstPartCount) {
    LayOutFirstCycle();
  } else {
    LayOutFullBar();
  }
}

void PresentProgress::SetCurrentPhaseComplete() {
  BuildAnimatorsIfNeed();
  // currentIndex counts shown parts, not all parts: on level 3 it is 2, which is the present,
  // although that is the fifth of five parts.
  const std::vector<Ref<Image>>& arranged = ShownParts();
  if (currentIndex < 0 || currentIndex >= static_cast<int>(arranged.size()) || !arranged[currentIndex]) return;
  Image& completed = *arranged[currentIndex];
  completed.SetColor(_colorComplete);
  Animator* completedAnimator = completed.Owner().GetComponent<Animator>();
  // Covers the animators of hidden parts too, so only the completed part is left running.
  for (const Ref<Animator>& animator : _progressAnimators) {
    if (!animator) continue;
    animator->SetFloat(SPEED_PARAMETER, animator == completedAnimator ? 1.0f : 0.0f);
    Restart(*animator);
  }
}

void PresentProgress::BuildAnimatorsIfNeed() {
  if (_animatorsBuilt) return;
  _animatorsBuilt = true;
  for (const Ref<Image>& part : _progressParts) {
    Animator* animator = part ? part->Owner().GetComponent<Animator>() : nullptr;
    if (animator) animator->SetFloat(SPEED_PARAMETER, 0.0f);
    // A part without an animator still adds an empty entry, which keeps both lists aligned.
    _progressAnimators.emplace_back(animator);
  }
}

void PresentProgress::LayOutFirstCycle() {
  // The first firstPartCount - 1 parts, then the present part.
  _shownParts.clear();
  _shownAnimators.clear();
  const int count = PartCount();
  // With five parts this takes parts 0 and 1. The second test leaves out the last part, so a
  // shorter bar does not list the present twice.
  for (int i = 0; i < firstPartCount - 1 && i < count - 1; ++i) {
    _shownParts.push_back(_progressParts[i]);
    _shownAnimators.push_back(_progressAnimators[i]);
  }
  if (count > 0) {
    _shownParts.push_back(_progressParts.back());
    _shownAnimators.push_back(_progressAnimators.back());
  }

  // Everything is hidden first, so parts shown by an earlier full layout do not linger.
  for (const Ref<Image>& part : _progressParts) {
    if (part) part->Owner().SetActive(false);
  }
  const std::string line = "currentIndex: " + std::to_string(currentIndex);
  Log::Info(line);
  for (int p = 0; p < static_cast<int>(_shownParts.size()); ++p) {
    if (!_shownParts[p]) continue;
    _shownParts[p]->Owner().SetActive(true);
    Log::Info(line);
    StylePart(p, *_shownParts[p], _shownAnimators[p].Get());
  }
}

void PresentProgress::LayOutFullBar() {
  _shownParts = _progressParts;
  _shownAnimators = _progressAnimators;
  for (int p = 0; p < PartCount(); ++p) {
    if (_progressParts[p]) StylePart(p, *_progressParts[p], _progressAnimators[p].Get());
  }
}

void PresentProgress::StylePart(int position, Image& part, Animator* animator) {
  // In the full layout this brings back the parts that the first cycle hid.
  part.Owner().SetActive(true);
  if (position < currentIndex) {
    part.SetColor(_colorComplete);
  } else if (position > currentIndex) {
    part.SetColor(_colorNotComplete);
  } else {
    part.SetColor(_colorCurrent);
  }
  // The colour is already set, so a part without an animator still shows its state.
  if (!animator) return;
  animator->SetFloat(SPEED_PARAMETER, position == currentIndex ? 1.0f : 0.0f);
  Restart(*animator);
}

// From the start of its state, so a part that stops stands in its resting pose, never mid-pulse.
void PresentProgress::Restart(Animator& animator) { animator.CrossFade(0, 0.0f, -1, 0.0f); }

}  // namespace dm
