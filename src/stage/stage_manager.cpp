// The stage flow: start-up, stage set-up, stroke judgement, success and the advance to the next level.
#include "stage/stage_manager.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "ads/interstitial_timer.h"
#include "ads/mediation_ad_manager.h"
#include "ads/reward_integrator.h"
#include "analytics/analytics_event_sender.h"
#include "analytics/progression_event_sender.h"
#include "book/stage_flip.h"
#include "config/remote_config_data_store.h"
#include "platform/checked.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/anim/particle_system.h"
#include "platform/ui/text.h"
#include "present/present_progress.h"
#include "rewards/diamond_animator.h"
#include "rewards/total_coin_observer.h"
#include "room/room_manager.h"
#include "shell/rating_panel.h"
#include "shell/taptic_active_manager.h"
#include "skins/skin_get_panel.h"
#include "skins/skin_image_setter.h"
#include "stage/hint_btn.h"
#include "stage/image_set.h"
#include "stage/line_drawer.h"
#include "stagelist/stage_list_manager.h"
#include "state/cleared_stage_level.h"
#include "state/interstitial_show_times.h"

namespace dm {
namespace {

// (level - 1) mod count as an index, never negative: computed in 64 bits so INT_MIN - 1 cannot overflow.
std::size_t LevelIndex(int level, std::size_t count) {
  const long long n = static_cast<long long>(count);
  const long long r = (static_cast<long long>(level) - 1) % n;
  return static_cast<std::size_t>(r < 0 ? r + n : r);
}

// The remote settings now, or their built-in values in a scene that runs no store.
const RemoteConfigDataStore& RemoteSettings() {
  if (const RemoteConfigDataStore* store = RemoteConfigDataStore::Instance()) return *store;
  static const RemoteConfigDataStore builtIn;
  return builtIn;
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
  StartUpHookCrossPromotion();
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
  // A stage picked while the last one was still solved or advancing: its delayed Next and the rest
  // of its advance would land on this stage, so both are dropped here.
  ++_stageGeneration;
  _advanceRoutine.Stop();
  _advanceStarted = false;
  _btnNext->SetInteractable(true);
  StageStartHookCoinGain();
  isSucceeded = false;
  StageStartHookHintHead();
  StageStartHookPresentVisibility();
  _wrongCount = 0;
  _btnNext->Owner().SetActive(false);
  StageStartHideCrossPromotion();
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
  const std::vector<int>& idList = RemoteSettings().StageIdList.Value;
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
  _wrongStrokeSubject.OnNext(Unit{});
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
  const int generation = _stageGeneration;
  Invoke(
      1.0f,
      [this, generation] {
        if (generation == _stageGeneration) ShowNextBtn();
      },
      "InvokeAfter");
}

void StageManager::ShowNextBtn() {
  NextShownHookRating();
  _btnNext->Owner().SetActive(true);
  NextShownHookCrossPromotion();
}

void StageManager::OnNextClicked() {
  // Next is usable again before the gate decides; a second tap must not pay the stage again.
  if (_advanceStarted) return;
  _advanceStarted = true;
  _btnNext->SetInteractable(false);
  AdvanceHook();
}

void StageManager::FlipToNextStage() {
  if (RemoteSettings().IsPagingAniActive.Value) {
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
// What the coins, presents, advertising, analytics, room, haptics, hint, stage list, rating and
// cross-promotion button do at each point of the sequences above.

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
void StageManager::StartUpHookStageList() {
  if (!_stageList) return;
  _stageList->OnClickOne().Subscribe([this](int index) { Init(index + 1); }).AddTo(&Owner());
}

void StageManager::StartUpHookCrossPromotion() {
  if (_myAppVideoClip) _myAppVideoClip->Owner().SetActive(false);
}

void StageManager::StartUpHookAdvertising() {
  MediationAdManager* ads = MediationAdManager::Instance();
  if (ads) {
    ads->ShowBanner();
    // The ad manager outlives this screen; its listener must not reach a destroyed controller.
    Ref<StageManager> self(this);
    ads->AddOnInterstitialDismissedEventListener([self](const std::string&, const AdEventValue&) {
      if (StageManager* flow = self.Get()) flow->OnInterstitialClosed();
    });
  }
  if (InterstitialTimer* timer = InterstitialTimer::Instance()) timer->StartTimer();
}

void StageManager::StartUpHookRoomButton() {
  if (_roomManager) _roomManager->ShowOpenBtnIfneed();
}

void StageManager::StageStartHookCoinGain() {
  if (_addCoinText) _addCoinText->SetText("+ " + std::to_string(stageAddCoin));
}
void StageManager::StageStartHookPresentVisibility() {
  // Nothing shows the bar again: once every skin is unlocked no present is left to count down to.
  if (_progress && _penSkinImageSetter && _penSkinImageSetter->IsUnlockCompleted()) _progress->Owner().SetActive(false);
}
void StageManager::StageStartHookPresentLayout() {
  if (_progress) _progress->SetCurrentPhaseFromLevelBefore(_currentLevel);
}
void StageManager::SuccessHookPresentPart() {
  if (_progress) _progress->SetCurrentPhaseComplete();
}

void StageManager::SuccessHookLevelEndReports() {
  // The stage display is one object for every stage, so the name is the same on each report.
  const std::string& stageName = _targetImageSet->Owner().Name();
  if (AnalyticsEventSender* events = AnalyticsEventSender::Instance()) {
    events->PostLevelEnd(_currentLevel, stageName, stageId);
  }
  if (ProgressionEventSender* progression = ProgressionEventSender::Instance()) {
    progression->PostLevelEnd(_currentLevel, stageName, stageId);
  }
}

void StageManager::SuccessHookSkinPresent(int clearedLevel) { ShowSkinGetPanelIfNeed(clearedLevel); }

void StageManager::SuccessHookHaptic() {
  if (TapticActiveManager* taptic = TapticActiveManager::Instance()) taptic->Impact();
}
// Every Next shown at the rating level asks; the panel itself makes only the first ask count.
void StageManager::NextShownHookRating() {
  if (ClearedStageLevel::Value() == rateLevel && _ratingPanel) _ratingPanel->Show();
}
void StageManager::NextShownHookCrossPromotion() {
  if (_myAppVideoClip) _myAppVideoClip->Owner().SetActive(true);
}
// Next goes with Init: a level picked while a solved stage waits must not keep the button up.
void StageManager::StageStartHideCrossPromotion() {
  if (_myAppVideoClip) _myAppVideoClip->Owner().SetActive(false);
}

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
  if (_currentLevel <= FREE_HINT_LAST_LEVEL) {
    ShowAnswerForHint();
    return;
  }
  RewardIntegrator* reward = RewardIntegrator::SingletonPtr();
  if (!reward) {
    Log::Warning("StageManager: no rewarded-ad wrapper; the paid hint is not available");
    return;
  }
  // The wrapper outlives this screen and pays later: the payout holds the controller by Ref.
  Ref<StageManager> self(this);
  reward->ShowReward([self] {
    if (StageManager* flow = self.Get()) flow->ShowAnswerForHint();
  });
}

void StageManager::ShowAnswerForHint() {
  _targetImageSet->ShowAnswerLine();
  _btnHint->Owner().SetActive(false);
}

void StageManager::AdvanceHook() {
  AdvanceHookCrossPromotion();
  TotalCoinObserver* wallet = TotalCoinObserver::SingletonPtr();
  _advanceRoutine = StartRoutine(PayStageCoinsAndGoOn(wallet ? wallet->Coin.Value() : 0));
}

void StageManager::AdvanceHookCrossPromotion() {
  if (_myAppVideoClip) _myAppVideoClip->Owner().SetActive(false);
}

Routine StageManager::PayStageCoinsAndGoOn(int coin) {
  const int paid = static_cast<int>(std::min<long long>(static_cast<long long>(coin) + stageAddCoin, INT_MAX));
  if (Ref<DiamondAnimator> anim = _dAnim) {
    // Subscribed before the call, so an animation that ends at once is not missed.
    auto ended = std::make_shared<bool>(false);
    Subscription onEnd = anim->OnAnimEnd().First().Subscribe([ended] { *ended = true; });
    anim->PlayAnimation(coin, paid);
    // A named awaitable: GCC 12 destroys a temporary one twice when the routine is stopped mid-wait.
    const WaitUntil animationEnded{[ended, anim] { return *ended || !anim; }};
    co_await animationEnded;
  } else if (TotalCoinObserver* wallet = TotalCoinObserver::SingletonPtr()) {
    Log::Warning("StageManager: no diamond animation; the stage's coins are paid at once");
    wallet->Coin.SetValue(static_cast<int>(
        std::min<long long>(static_cast<long long>(wallet->Coin.Value()) + stageAddCoin, INT_MAX)));
  } else {
    Log::Warning("StageManager: no coin wallet; the stage's coins are not paid");
  }
  co_await WaitSeconds{AFTER_COIN_ANIM_SECONDS};
  _btnNext->SetInteractable(true);
  ShowInterstitialIfNeed();
}

void StageManager::ShowInterstitialIfNeed() {
  const int firstShow = RemoteSettings().InterstitialFirstShow.Value;
  InterstitialTimer* timer = InterstitialTimer::Instance();
  MediationAdManager* ads = MediationAdManager::Instance();
  if (ClearedStageLevel::Value() >= firstShow && timer && timer->CanShow() && ads) {
    // Runs when no interstitial is ready, and also when the one shown fails to display, so the
    // flow always reaches the next stage; a stage picked meanwhile keeps its own.
    Ref<StageManager> self(this);
    const int generation = _stageGeneration;
    auto goOn = [self, generation] {
      StageManager* flow = self.Get();
      if (flow && flow->_stageGeneration == generation) flow->GoOnToNextStage();
    };
    ads->ShowInterstitial(goOn, goOn);
    return;
  }
  GoOnToNextStage();
}

void StageManager::GoOnToNextStage() {
  FlipToNextStage();
  if (_roomManager) _roomManager->ShowOpenBtnIfneed();
}

void StageManager::OnInterstitialClosed() {
  const int shown = CheckedInRange(InterstitialShowTimes::Value(), 0, MAX_INTERSTITIAL_SHOW_TIMES - 1, 0,
                                   std::string("StageManager: stored \"") + InterstitialShowTimes::KEY + "\"",
                                   "counting from 0");
  InterstitialShowTimes::SetValue(shown + 1);
  if (AnalyticsEventSender* events = AnalyticsEventSender::Instance()) events->PostEventOnINSTShownIfNeed(shown + 1);
  if (ProgressionEventSender* progression = ProgressionEventSender::Instance()) {
    progression->PostEventOnINSTShownIfNeed(shown + 1);
  }
  Init(_currentLevel);
  if (_roomManager) _roomManager->ShowOpenBtnIfneed();
  if (InterstitialTimer* timer = InterstitialTimer::Instance()) timer->StartTimer();
}

void StageManager::ShowSkinGetPanelIfNeed(int level) {
  if (!_progress || !_penSkinImageSetter) return;
  if (!_progress->IsPresentPhase(level) || _penSkinImageSetter->IsUnlockCompleted()) return;
  // Stale stored keys can leave the unlock incomplete with no listed skin locked: nothing to win.
  const std::optional<SkinImageSet> next = _penSkinImageSetter->NextSkin();
  if (!next) return;
  if (_skinGetPanel) _skinGetPanel->SetSkinImage(next->GiftPageSprite);
  _penSkinImageSetter->Unlock(next->Id);
  _penSkinImageSetter->Select(next->Id);
  StartRoutine(ShowSkinGetPanelIfNeedCoroutine(level, SKIN_GET_PANEL_DELAY_SECONDS));
}

Routine StageManager::ShowSkinGetPanelIfNeedCoroutine(int level, float delay) {
  (void)level;
  co_await WaitSeconds{delay};
  if (_skinGetPanel) _skinGetPanel->Owner().SetActive(true);
}

}  // namespace dm
