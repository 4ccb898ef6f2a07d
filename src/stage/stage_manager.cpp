// The stage flow: start-up, stage set-up, stroke judgement, success and the advance to the next level.
#include "stage/stage_manager.h"

#include <algorithm>

#include "book/stage_flip.h"
#include "config/remote_config_data_store.h"
#include "platform/checked.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/anim/particle_system.h"
#include "platform/ui/text.h"
#include "present/present_progress.h"
#include "rewards/total_coin_observer.h"
#include "skins/skin_image_setter.h"
#include "stage/hint_btn.h"
#include "stage/image_set.h"
#include "stage/line_drawer.h"
#include "state/cleared_stage_level.h"

namespace dm {
namespace {

// (level - 1) mod count as an index, never negative: computed in 64 bits so INT_MIN - 1 cannot overflow.
std::size_t LevelIndex(int level, std::size_t count) {
  const long long n = static_cast<long long>(count);
  const long long r = (static_cast<long long>(level) - 1) % n;
  return static_cast<std::size_t>(r < 0 ? r + n : r);
}

}  // namespace

void StageManager::Awake() { RegisterSingleton(); }

void StageManager::Start() {
  if (_imageSetModels.empty()) {
    // Content that failed to load: nothing to play, but the rest of the game keeps running.
    Log::Error("StageManager: there are no stages to play");
    return;
  }
  StartUpHookCoinLabel();
  StartUpHookStageList();
  for (const ImageSetModel& model : _imageSetModels) _imageSetModelDic[model.Id] = model;
  StartUpHookAdvertising();

  _btnNext->OnClickAsObservable().Subscribe([this] { OnNextClicked(); }).AddTo(&Owner());
  StartUpHookHintButton();

  // The store's value is only read here: a bad one is played around, never overwritten, so a later
  // success is the only thing that changes it.
  const int cleared = CheckedInRange(ClearedStageLevel::Value(), 0, MAX_LEVEL, 0,
                                     std::string("StageManager: stored \"") + ClearedStageLevel::KEY + "\"",
                                     "playing level 1");
  _currentLevel = std::min(cleared + 1, MAX_LEVEL);
  Init(_currentLevel);
  StartUpHookRoomButton();

  _drawEndSubscription = LineDrawer::Singleton->OnDrawEnd().Subscribe([this](const DrawResult& r) { OnDrawEnd(r); });
}

void StageManager::Init(int currentLevel) {
  _currentLevel = CheckedInRange(currentLevel, 1, MAX_LEVEL, 1, "StageManager: level");
  StageStartHookCoinGain();
  isSucceeded = false;
  StageStartHookHintHead();
  StageStartHookPresentVisibility();
  _wrongCount = 0;
  _btnNext->Owner().SetActive(false);
  StageStartHookHintButton();
  stageId = GetStageIdFromLevel(_currentLevel);
  SetDayText(_currentLevel);
  _targetImageSet->Init(CurrentImageSetModel());
  _targetImageSet->SetNavigationActiveIfNeed(_currentLevel <= static_cast<int>(_imageSetModels.size()));
  for (auto& cracker : _crackers) {
    if (!cracker) continue;
    cracker->Stop();
    cracker->Clear();
  }
  _targetImageSet->Owner().SetActive(true);
  StageStartHookPresentLayout();
}

int StageManager::GetStageIdFromLevel(int level) const {
  const std::vector<int>& idList = RemoteConfigDataStore::Instance()->StageIdList.Value;
  const int n = static_cast<int>(idList.size());
  Log::Info("idList: " + std::to_string(n));
  const int id = n > 0 ? idList[LevelIndex(level, idList.size())] : 0;
  if (n > 0 && _imageSetModelDic.count(id) > 0) return id;
  if (_imageSetModels.empty()) return 0;
  return _imageSetModels[LevelIndex(level, _imageSetModels.size())].Id;
}

void StageManager::SetDayText(int level) { _dayText->SetText("Day" + std::to_string(level)); }

const ImageSetModel& StageManager::CurrentImageSetModel() const { return _imageSetModelDic.at(stageId); }

bool StageManager::IsSuccess(const ImageSet& imageSet, const DrawResult& result) const {
  const float rate = static_cast<float>(result.CorrectCount) / static_cast<float>(result.TotalCount);
  if (!(rate >= correctRateBorder)) return false;  // NaN fails
  if (!imageSet.DistanceRange->IsInner(result.Distance)) return false;
  if (!imageSet.WidthRange->IsInner(result.RectWidth)) return false;
  return imageSet.HeightRange->IsInner(result.RectHeight);
}

void StageManager::OnDrawEnd(const DrawResult& result) {
  if (isSucceeded) return;
  if (IsSuccess(*_targetImageSet, result)) {
    Succeed(*_targetImageSet);
    isSucceeded = true;
    // At the last level the next one is that level again.
    if (_currentLevel < MAX_LEVEL) _currentLevel += 1;
    return;
  }
  _wrongCount += 1;
  if (_wrongCount >= HINT_ANIM_WC) WrongStrokeHook();
}

void StageManager::Succeed(ImageSet& imageSet) {
  SuccessHookHideHint();
  imageSet.SetImageAfter();
  SuccessHookPresentPart();
  for (auto& cracker : _crackers) {
    if (cracker) cracker->Play();
  }
  SuccessHookLevelEndReports();
  if (ClearedStageLevel::Value() < _currentLevel) {
    ClearedStageLevel::SetValue(_currentLevel);
    SuccessHookSkinPresent(ClearedStageLevel::Value());
  }
  SuccessHookHaptic();
  InvokeAfter(1.0f, &StageManager::ShowNextBtn);
}

void StageManager::ShowNextBtn() {
  NextShownHookRating();
  _btnNext->Owner().SetActive(true);
  NextShownHookCrossPromotion();
}

void StageManager::OnNextClicked() {
  _btnNext->SetInteractable(false);
  AdvanceHook();
}

void StageManager::FlipToNextStage() {
  if (RemoteConfigDataStore::Instance()->IsPagingAniActive.Value) {
    StartRoutine(_init());
  } else {
    Init(_currentLevel);
  }
}

Routine StageManager::_init() {
  co_await Capture();
  co_await EndOfFrame{};
  co_await EndOfFrame{};
  Init(_currentLevel);
}

Routine StageManager::Capture() {
  // The solved screen has been drawn in full here: the page that shows it starts to turn over.
  co_await EndOfFrame{};
  if (!_pager) {
    // The next stage still follows, only without the page turn.
    Log::Warning("StageManager: no page-turn book; the next stage is shown without a page turn");
    co_return;
  }
  _pager->FlipRightPage();
}

// ---- hooks --------------------------------------------------------------------------------------
// Points where the coins, presents, advertising, analytics, stage list, rating and cross-promotion
// attach as those features arrive; the hint's hooks are in place.

void StageManager::StartUpHookCoinLabel() {
  TotalCoinObserver* wallet = TotalCoinObserver::SingletonPtr();
  if (!wallet || !_totalCoinText) {
    Log::Warning("StageManager: no coin wallet or coin label; the coin total is not shown");
    return;
  }
  Ref<Text> label = _totalCoinText;
  wallet->Coin.Subscribe([label](const int& coin) {
        if (Text* text = label.Get()) text->SetText(std::to_string(coin));
      })
      .AddTo(&Owner());
  _totalCoinText->SetText(std::to_string(wallet->Coin.Value()));
}
void StageManager::StartUpHookStageList() {}
void StageManager::StartUpHookAdvertising() {}
void StageManager::StartUpHookRoomButton() {}
void StageManager::StageStartHookCoinGain() {}
void StageManager::StageStartHookPresentVisibility() {
  // Nothing shows the bar again: once every skin is unlocked no present is left to count down to.
  if (_progress && _penSkinImageSetter && _penSkinImageSetter->IsUnlockCompleted()) _progress->Owner().SetActive(false);
}
void StageManager::StageStartHookPresentLayout() {
  if (_progress) _progress->SetCurrentPhaseFromLevelBefore(_currentLevel);
}
void StageManager::SuccessHookPresentPart() {}
void StageManager::SuccessHookLevelEndReports() {}
void StageManager::SuccessHookSkinPresent(int clearedLevel) { (void)clearedLevel; }
void StageManager::SuccessHookHaptic() {}
void StageManager::NextShownHookRating() {}
void StageManager::NextShownHookCrossPromotion() {}

void StageManager::StartUpHookHintButton() {
  _btnHint->OnClickAsObservable().Subscribe([this] { OnHintClicked(); }).AddTo(&Owner());
}

void StageManager::StageStartHookHintHead() {
  if (_hintBtnHead) _hintBtnHead->SetActive(_currentLevel == FREE_HINT_LAST_LEVEL);
}

void StageManager::StageStartHookHintButton() {
  _btnHint->Owner().SetActive(true);
  _btnHint->ResetAnimation();
}

void StageManager::WrongStrokeHook() { _btnHint->Shake(); }

void StageManager::SuccessHookHideHint() { _btnHint->Owner().SetActive(false); }

void StageManager::OnHintClicked() {
  if (_currentLevel > FREE_HINT_LAST_LEVEL) {
    // The paid hint (a rewarded advertisement) comes with the advertising features.
    Log::Info("hint: a rewarded advertisement is needed from level 5 on; none is available yet");
    return;
  }
  _targetImageSet->ShowAnswerLine();
  _btnHint->Owner().SetActive(false);
}

void StageManager::AdvanceHook() {
  // Until the coin payout and the interstitial gate are in place, Next goes straight on.
  _btnNext->SetInteractable(true);
  FlipToNextStage();
}

}  // namespace dm
