// The one-time rating request and the star panel: a high rating leads to the store page, a low one
// to a feedback e-mail, and either way the player is not asked again.
//
// The component sits on an object that stays active, so the review routine it starts keeps running
// while the star panel (`_starPanel`, the object Hide() deactivates) is closed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/callback_list.h"
#include "platform/component.h"
#include "platform/render/geometry.h"

namespace dm {

class Button;

class RatingPanel : public Component {
 public:
  static constexpr const char* ALREADY_RATED_KEY = "ALREADY_RATED";
  static constexpr int ALREADY_RATED = 1;
  static constexpr int NOT_YET_READ = -1;
  // Ratings below this lead to the feedback e-mail, the others to the store page.
  static constexpr int STORE_PAGE_RATING = 4;

  // Set up by the scene.
  std::vector<Ref<Button>> _stars;  // left to right; star i stands for a rating of i + 1
  Color activeStarColor = Color::White();
  Color deactiveStarColor = Color::White();
  Ref<Button> _notNowBtn;
  Ref<Button> _submitBtn;
  Color activeSubmitColor = Color::White();
  Color deactiveSubmitColor = Color::White();
  std::string andURL;  // the store page a high rating opens
  std::string iOSURL;
  std::int32_t rate = 0;  // 0: none chosen
  CallbackList<> OnSubmitted;
  Ref<SceneObject> _starPanel;
  std::string _supportEmail;  // where the feedback e-mail goes

  std::string TypeName() const override { return "RatingPanel"; }

  void Start() override;

  // Starts the in-app review the first time only; never shows the star panel itself.
  void Show();
  void Hide();
  void UpdateRating(int index);
  void OnSubmit();
  void LinkToStorePage();
  void OpenMailer();
  void SetRate(int index) { rate = index + 1; }
  int GetRate(int index) const { return index + 1; }

  // The star panel as the desktop's review dialog: opens it with no star chosen and runs `onClosed`
  // once when it is hidden. False without a star panel.
  bool OpenAsReviewPrompt(std::function<void()> onClosed);

  // Whether the stored value says the request has been made.
  static bool IsAlreadyRated();

 private:
  Routine ShowReviewCoroutine();
  void ColorStars();
  void SetUpSubmitButton();

  std::function<void()> _promptClosed;
};

}  // namespace dm
