// The rating request, the star panel's handlers and where each rating leads.
#include "shell/rating_panel.h"

#include <utility>

#include "platform/backend/url_opener.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "shell/feedback_mail.h"

namespace dm {

// Two routes share one stored flag. Show() checks it, then runs the review service's flow in a
// coroutine, while OpenAsReviewPrompt() opens the star card without checking it. On the card, taps
// go through UpdateRating() into rate, and the visit ends in OnSubmit() or Hide(). Both Show() and
// a submit set the flag. Stars and Submit button are drawn from rate, so the handlers here refresh
// both after changing it.
bool RatingPanel::IsAlreadyRated() { return Prefs::Store().GetInt(ALREADY_RATED_KEY, NOT_YET_READ) == ALREADY_RATED; }

void RatingPanel::Start() {
  rate = 0;
  ColorStars();
  SetUpSubmitButton();
  const Ref<RatingPanel> self(this);
  for (size_t i = 0; i < _stars.size(); ++i) {
    if (!_stars[i]) continue;
    _stars[i]->onClick.RemoveAllListeners();
    const int index = static_cast<int>(i);
    // The index is captured by value, so each star keeps its own: the third star passes 2, which
    // UpdateRating() turns into a rating of 3.
    _stars[i]->onClick.AddListener([self, index] {
      if (self) self->UpdateRating(index);
    });
  }
  SetUpSubmitButton();
  if (_notNowBtn) {
    _notNowBtn->onClick.AddListener([self] {
      if (self) self->Hide();
    });
  }
  if (_submitBtn) {
    _submitBtn->onClick.AddListener([self] {
      if (self) self->OnSubmit();
    });
  }
}

void RatingPanel::Show() {
  if (IsAlreadyRated()) return;
  StartRoutine(ShowReviewCoroutine());
  // Stored without waiting for the routine's outcome, so a request or launch that ends in an error
  // still counts as the one request.
  Prefs::Store().SetInt(ALREADY_RATED_KEY, ALREADY_RATED);
}

// The service is looked up at each use rather than held across the waits.
Routine RatingPanel::ShowReviewCoroutine() {
  Log::Info("ShowReviewCoroutine");
  const AsyncResult<ReviewRequestResult> request = Services::Review().RequestReviewFlow();
  co_await request;
  if (request.Value().error != ReviewErrorCode::NoError) {
    Log::Error("ShowReviewCoroutine: the review request's error is " + ReviewErrorCodeName(request.Value().error) +
               ", not NoError");
    co_return;
  }
  // The launch needs the info delivered by the finished request, so the two steps cannot be
  // swapped or overlapped.
  const AsyncResult<ReviewErrorCode> launch = Services::Review().LaunchReviewFlow(request.Value().info);
  co_await launch;
  if (launch.Value() != ReviewErrorCode::NoError) {
    Log::Error("ShowReviewCoroutine: the review launch's error is " + ReviewErrorCodeName(launch.Value()) +
               ", not NoError");
    co_return;
  }
  Log::Info("ShowReviewCoroutine End");
}

void RatingPanel::Hide() {
  if (_starPanel) _starPanel->SetActive(false);
  // The callback is emptied before it runs, so a second Hide(), even one made from inside it,
  // cannot report the same closing twice.
  if (auto closed = std::exchange(_promptClosed, nullptr)) closed();
}

void RatingPanel::UpdateRating(int index) {
  rate = index + 1;
  ColorStars();
  SetUpSubmitButton();
}

void RatingPanel::OnSubmit() {
  OnSubmitted.Invoke();
  Prefs::Store().SetInt(ALREADY_RATED_KEY, ALREADY_RATED);
  Hide();
  // A rating of 3 goes to the mailer, 4 or 5 to the store page. The card is already closed by
  // then.
  if (rate < STORE_PAGE_RATING) {
    OpenMailer();
  } else {
    UrlOpener::Open(andURL);
  }
}

void RatingPanel::LinkToStorePage() { UrlOpener::Open(andURL); }

void RatingPanel::OpenMailer() {
  if (_supportEmail.empty()) {
    Log::Warning("No feedback e-mail opened: the settings have no support e-mail address");
    return;
  }
  UrlOpener::Open(FeedbackMail::Url(_supportEmail, DeviceFacts::OfThisDevice()));
}

bool RatingPanel::OpenAsReviewPrompt(std::function<void()> onClosed) {
  if (!_starPanel) return false;
  // A dialog still open from an earlier launch counts as closed now.
  if (auto earlier = std::exchange(_promptClosed, nullptr)) earlier();
  rate = 0;
  ColorStars();
  SetUpSubmitButton();
  _promptClosed = std::move(onClosed);
  _starPanel->SetActive(true);
  return true;
}

void RatingPanel::ColorStars() {
  for (size_t i = 0; i < _stars.size(); ++i) {
    if (!_stars[i]) continue;
    if (Image* image = _stars[i]->Owner().GetComponent<Image>()) {
      // With rate 3, stars 0 to 2 are active and 3 and 4 are not; with rate 0 none is.
      image->SetColor(rate >= static_cast<std::int64_t>(i) + 1 ? activeStarColor : deactiveStarColor);
    }
  }
}

void RatingPanel::SetUpSubmitButton() {
  if (!_submitBtn) return;
  _submitBtn->SetInteractable(rate > 0);
  if (Text* label = _submitBtn->Owner().GetComponentInChildren<Text>(true)) {
    label->SetColor(rate > 0 ? activeSubmitColor : deactiveSubmitColor);
  }
}

}  // namespace dm
