// The controller of the stage screen: picks each level's stage, judges strokes, records progress
// and turns to the next level.
//
// Later features attach at fixed hook points of the sequences below (start-up, stage start, wrong
// stroke, success, Next shown, advance); each hook is a private method named after its point.
#pragma once

#include <map>
#include <vector>

#include "platform/component.h"
#include "platform/reactive.h"
#include "stage/draw_result.h"
#include "stage/image_set_model.h"
#include "state/singleton_component.h"

namespace dm {

class Button;
class DiamondAnimator;
class HintBtn;
class ImageSet;
class ParticleSystem;
class PresentProgress;
class RatingPanel;
class RoomManager;
class SkinGetPanel;
class SkinImageSetter;
class StageListManager;
class StageFlip;
class Text;

class StageManager : public SelfRegisteringSingleton<StageManager> {
 public:
  static constexpr int HINT_ANIM_WC = 2;
  static constexpr int FREE_HINT_LAST_LEVEL = 4;
  // The highest level played: far beyond any real progress, small enough that the level + 1 of a
  // success never overflows and "Day" + the level fits its label. A stored cleared level above it
  // (or below 0) is not something the game wrote, so play starts at level 1 instead.
  static constexpr int MAX_LEVEL = 999'999;
  // Coins paid per solved stage, by the diamonds, when Next is tapped.
  static constexpr int stageAddCoin = 10;
  // Next becomes usable this long after the diamonds have landed.
  static constexpr float AFTER_COIN_ANIM_SECONDS = 0.2f;
  static constexpr float SKIN_GET_PANEL_DELAY_SECONDS = 0.9f;
  // The highest stored interstitial count taken as written by the game (one per closed ad).
  static constexpr int MAX_INTERSTITIAL_SHOW_TIMES = 999'999'999;

  // Set up by the scene.
  Ref<ImageSet> _targetImageSet;
  std::vector<ImageSetModel> _imageSetModels;
  Ref<Text> _dayText;
  Ref<Text> _totalCoinText;  // the coin counter's number
  Ref<Text> _addCoinText;    // what a solved stage pays; unset: not shown
  Ref<DiamondAnimator> _dAnim;  // pays the stage's coins; unset: they are paid without the flight
  std::vector<Ref<ParticleSystem>> _crackers;
  float correctRateBorder = 0.8f;
  Ref<Button> _btnNext;
  Ref<HintBtn> _btnHint;
  Ref<SceneObject> _hintBtnHead;
  Ref<StageFlip> _pager;  // turns the page between stages; unset: no page turn
  Ref<PresentProgress> _progress;              // the present progress bar; unset: none
  Ref<SkinImageSetter> _penSkinImageSetter;  // owner of the pen skins
  Ref<SkinGetPanel> _skinGetPanel;           // announces a skin won as a present; unset: none
  Ref<RoomManager> _roomManager;             // owner of the room button; unset: no room
  int rateLevel = 4;                         // the cleared level whose Next brings the rating request
  Ref<RatingPanel> _ratingPanel;             // unset: no rating request
  Ref<StageListManager> _stageList;          // levels picked from the list are played; unset: no list
  Ref<Button> _myAppVideoClip;               // the cross-promotion button; unset: none

  void Awake() override;
  void Start() override;

  // A level outside 1..MAX_LEVEL is played as level 1, with a warning.
  void Init(int currentLevel);
  // Any int is a valid argument: the list index is (level - 1) mod n taken non-negative.
  int GetStageIdFromLevel(int level) const;
  void SetDayText(int level);
  bool IsSuccess(const ImageSet& imageSet, const DrawResult& result) const;
  void Succeed(ImageSet& imageSet);
  void ShowNextBtn();
  void FlipToNextStage();
  // Between stages: an interstitial when the cleared level and the timer allow one, else the next stage.
  void ShowInterstitialIfNeed();
  // After a first clear of `level`: a present level with a skin still locked wins that skin.
  void ShowSkinGetPanelIfNeed(int level);

  const ImageSetModel& CurrentImageSetModel() const;
  int CurrentLevel() const { return _currentLevel; }
  int StageId() const { return stageId; }
  bool IsSucceeded() const { return isSucceeded; }
  int WrongCount() const { return _wrongCount; }
  // One event per failed stroke, after the wrong-stroke count has risen: the screen's "try again" cues.
  Observable<Unit> OnWrongStroke() const { return _wrongStrokeSubject.AsObservable(); }

 private:
  Routine _init();
  Routine Capture();
  Routine ShowSkinGetPanelIfNeedCoroutine(int level, float delay);
  // The advance after Next: the stage's coins fly in, then the interstitial gate.
  Routine PayStageCoinsAndGoOn(int coin);

  void OnDrawEnd(const DrawResult& result);
  void OnNextClicked();
  void OnHintClicked();
  void ShowAnswerForHint();
  void GoOnToNextStage();
  void OnInterstitialClosed();

  // Hook points for the features around the puzzle loop, in the order the sequences reach them.
  void StartUpHookCoinLabel();
  void StartUpHookStageList();
  void StartUpHookCrossPromotion();
  void StartUpHookAdvertising();
  void StartUpHookRoomButton();
  void StageStartHookCoinGain();
  void StageStartHookPresentVisibility();
  void StageStartHookPresentLayout();
  void SuccessHookPresentPart();
  void SuccessHookLevelEndReports();
  void SuccessHookSkinPresent(int clearedLevel);
  void SuccessHookHaptic();
  void NextShownHookRating();
  void NextShownHookCrossPromotion();
  void StartUpHookHintButton();
  void StageStartHookHintHead();
  void StageStartHookHintButton();
  void WrongStrokeHook();
  void SuccessHookHideHint();
  void AdvanceHook();
  void AdvanceHookCrossPromotion();
  void StageStartHideCrossPromotion();

  int stageId = 0;
  std::map<int, ImageSetModel> _imageSetModelDic;
  int _wrongCount = 0;
  bool isSucceeded = false;
  Subject<Unit> _wrongStrokeSubject;
  int _currentLevel = 0;
  Subscription _drawEndSubscription;
  // Raised by every Init: a delayed Next or an advance started for an earlier stage sees it changed
  // and does nothing.
  int _stageGeneration = 0;
  bool _advanceStarted = false;  // Next was tapped on this stage; it pays once
  RoutineHandle _advanceRoutine;
};

}  // namespace dm
