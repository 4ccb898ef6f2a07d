// The star card: colours and the submit button after each tap, where each rating leads, Not now, and
// the one-time review request with its logged failures.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/percent_encoding.h"
#include "platform/ui/back_stack.h"
#include "rating/rating_fixture.h"
#include "rating/review_fakes.h"
#include "shell/feedback_mail.h"

namespace dm::test {
namespace {

// Star taps (0-based star numbers) in order and the rating they leave.
struct StarCase {
  const char* name;
  // Kept zero-based to match _stars, while the scene objects are named from 1: {3, 1} taps Star4
  // and then Star2, leaving a rating of 2.
  std::vector<int> taps;
  int rate;
};

class StarColoursTest : public RatingFixture, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarColoursTest, StarsUpToTheRatingAreActiveAndSubmitOnlyWithARating) {
  const StarCase c = GetParam();
  Build();
  OpenCard();
  for (int star : c.taps) TapNamed("Star" + std::to_string(star + 1));
  EXPECT_EQ(panel->rate, c.rate);
  ASSERT_EQ(panel->_stars.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    // A rating of 2 lights indices 0 and 1. The rows with a lower second tap show that stars lit
    // by the first tap go dark again.
    EXPECT_EQ(StarColor(i), i < c.rate ? panel->activeStarColor : panel->deactiveStarColor) << "star " << i + 1;
  }
  EXPECT_EQ(panel->_submitBtn->IsInteractable(), c.rate > 0);
  EXPECT_EQ(SubmitTextColor(), c.rate > 0 ? panel->activeSubmitColor : panel->deactiveSubmitColor);
  // Were the two colours equal, the comparisons above would pass whatever the panel did.
  EXPECT_FALSE(panel->activeStarColor == panel->deactiveStarColor) << "the scene tells the two states apart";
  EXPECT_FALSE(panel->activeSubmitColor == panel->deactiveSubmitColor);
}

INSTANTIATE_TEST_SUITE_P(Taps, StarColoursTest,
                         ::testing::Values(StarCase{"NoStar", {}, 0}, StarCase{"Third", {2}, 3},
                                           StarCase{"FourthThenSecond", {3, 1}, 2}, StarCase{"First", {0}, 1},
                                           StarCase{"FifthThenFirst", {4, 0}, 1}, StarCase{"Fifth", {4}, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

class SubmitPathTest : public RatingFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SubmitPathTest, LowRatingsOpenTheMailAndHighOnesTheStorePage) {
  const int rating = GetParam();
  Build();
  OpenCard();
  int submitted = 0;
  // Subscribed before the taps, so that a submission raised during the tap is counted.
  panel->OnSubmitted += [&submitted] { ++submitted; };
  TapNamed("Star" + std::to_string(rating));
  TapNamed("BtnRatingSubmit");
  ASSERT_EQ(urls.Urls().size(), 1u);
  // Ratings 1 to 3 lead to the mail and 4 and 5 to the store; the suite runs all five values, so
  // both sides of the boundary are covered.
  if (rating < 4) {
    EXPECT_EQ(urls.Urls()[0], FeedbackMail::Url(kSupport, DeviceFacts::OfThisDevice()));
    // The line above builds its expectation with the same Url function the panel's mail is
    // compared to, so this literal prefix checks recipient and subject independently.
    EXPECT_EQ(urls.Urls()[0].rfind(std::string("mailto:") + kSupport + "?subject=Doodlemere&body=", 0), 0u);
  } else {
    EXPECT_EQ(urls.Urls()[0], kStorePage);
  }
  EXPECT_EQ(submitted, 1);
  EXPECT_EQ(StoredRated(), 1);
  EXPECT_FALSE(CardShown());
  EXPECT_EQ(closes, 1) << "the review dialog reports itself closed";
}

INSTANTIATE_TEST_SUITE_P(Ratings, SubmitPathTest, ::testing::Values(1, 2, 3, 4, 5));

// OpenCard bypasses Show(), which is what stores the flag when a review is requested. The absent
// key therefore proves that Not now writes nothing itself, even after a star was tapped.
TEST_F(RatingFixture, NotNowHidesTheCardAndStoresNothing) {
  Build();
  OpenCard();
  TapNamed("Star2");
  TapNamed("BtnRatingNotNow");
  EXPECT_FALSE(CardShown());
  EXPECT_FALSE(Prefs::Store().HasKey(RatingPanel::ALREADY_RATED_KEY));
  EXPECT_TRUE(urls.Urls().empty());
  EXPECT_EQ(closes, 1);
}

TEST_F(RatingFixture, BackClosesTheCardLikeNotNow) {
  Build();
  OpenCard();
  TapNamed("Star4");
  EXPECT_TRUE(BackStack::Back());
  Step();
  EXPECT_FALSE(CardShown());
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(Prefs::Store().HasKey(RatingPanel::ALREADY_RATED_KEY));
  EXPECT_TRUE(urls.Urls().empty());
  // The first Back must also have taken the card off the stack; a leftover entry would swallow the
  // player's next Back.
  EXPECT_FALSE(BackStack::Back()) << "nothing left open";
}

TEST_F(RatingFixture, SubmitWithoutAStarDoesNothing) {
  Build();
  OpenCard();
  // Submit is not interactable while the rating is 0, so the tap must leave the card open and the
  // key unwritten.
  TapNamed("BtnRatingSubmit");
  EXPECT_TRUE(CardShown());
  EXPECT_TRUE(urls.Urls().empty());
  EXPECT_FALSE(Prefs::Store().HasKey(RatingPanel::ALREADY_RATED_KEY));
}

TEST_F(RatingFixture, ACardOpenedAgainStartsWithoutAStar) {
  Build();
  OpenCard();
  TapNamed("Star5");
  TapNamed("BtnRatingNotNow");
  // The same panel is opened a second time, so the rating of 5 from the first round has to be
  // cleared on opening or closing. Star index 4 is the one that only a rating of 5 lights.
  OpenCard();
  EXPECT_EQ(panel->rate, 0);
  EXPECT_FALSE(panel->_submitBtn->IsInteractable());
  EXPECT_EQ(StarColor(4), panel->deactiveStarColor);
}

TEST_F(RatingFixture, NoSupportAddressOpensNoMail) {
  // Has to come before Build(), which passes the current settings to the panel; this replaces the
  // fixture's settings that do hold a support address.
  Services::SetSettings(Settings(nlohmann::json{{"store_pages", {{"android", kStorePage}}}}));
  Build();
  OpenCard();
  TapNamed("Star1");
  TapNamed("BtnRatingSubmit");
  EXPECT_TRUE(urls.Urls().empty());
  EXPECT_TRUE(log.Contains("no support e-mail address"));
  // The rating counts as given although no mail could be opened, so the player is not asked again.
  EXPECT_EQ(StoredRated(), 1);
}

// The stored value before Show() and whether Show() asks the review service.
struct OnceCase {
  const char* name;
  // nullopt leaves the key out of the store altogether, which is a different start from a stored
  // 0.
  std::optional<int> stored;
  bool asks;
};

class ShowOnceTest : public RatingFixture, public ::testing::WithParamInterface<OnceCase> {
 protected:
  // The test keeps its own reference after handing the service to Services, so it can read the
  // request count later.
  std::shared_ptr<ScriptedReview> review = std::make_shared<ScriptedReview>();
};

TEST_P(ShowOnceTest, AsksOnlyWhileNotRatedAndNeverAgain) {
  const OnceCase c = GetParam();
  if (c.stored) Prefs::Store().SetInt(RatingPanel::ALREADY_RATED_KEY, *c.stored);
  Services::SetReview(review);
  Build();
  panel->Show();
  // Checked before a frame is stepped: Show() makes the request and stores the flag within the
  // call, not when the answer arrives.
  EXPECT_EQ(review->requests, c.asks ? 1 : 0);
  // The dereference is reached only by rows that do not ask, so such a row must carry a stored
  // value; nullopt there would be undefined behaviour.
  EXPECT_EQ(StoredRated(), c.asks ? 1 : *c.stored);
  StepFrames(5);
  panel->Show();
  StepFrames(5);
  EXPECT_EQ(review->requests, c.asks ? 1 : 0) << "a second Show asks nothing";
  // The scripted service answers without opening anything, so a visible card could only come from
  // Show() itself.
  EXPECT_FALSE(CardShown()) << "Show never opens the card itself";
}

// Only the exact value 1 means already rated; 0, 2 and -1 still ask, and each is then overwritten
// with 1.
INSTANTIATE_TEST_SUITE_P(Stored, ShowOnceTest,
                         ::testing::Values(OnceCase{"Absent", std::nullopt, true}, OnceCase{"Zero", 0, true},
                                           OnceCase{"Two", 2, true}, OnceCase{"MinusOne", -1, true},
                                           OnceCase{"Rated", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RatingFixture, AFailedFirstRequestIsNotRepeated) {
  auto review = std::make_shared<ScriptedReview>();
  // The flag is stored when the request is made, so a refusal uses up the one chance just as a
  // success does.
  review->requestError = ReviewErrorCode::PromptUnavailable;
  Services::SetReview(review);
  Build();
  panel->Show();
  StepFrames(5);
  panel->Show();
  StepFrames(5);
  EXPECT_EQ(review->requests, 1);
  EXPECT_EQ(log.Count("ShowReviewCoroutine:"), 1);
}

// Which operation fails and the lines the routine leaves.
struct ErrorCase {
  const char* name;
  ReviewErrorCode request;
  ReviewErrorCode launch;
  const char* errorFragment;  // nullptr: no error line
  // True when a launch was attempted, whether or not it succeeded, hence true in the LaunchFails
  // row.
  bool launched;
};

class ReviewErrorTest : public RatingFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ReviewErrorTest, FailuresAreLoggedNamingTheOperation) {
  const ErrorCase c = GetParam();
  auto review = std::make_shared<ScriptedReview>();
  review->requestError = c.request;
  review->launchError = c.launch;
  Services::SetReview(review);
  Build();
  panel->Show();
  // Request and launch each complete through the main thread's post queue, and the launch follows
  // the request's answer, so the routine needs several frames to reach its outcome line.
  StepFrames(6);
  EXPECT_EQ(log.Count("ShowReviewCoroutine"), 2) << "the start line and one outcome line";
  EXPECT_TRUE(log.Contains("ShowReviewCoroutine"));
  if (c.errorFragment) {
    EXPECT_TRUE(log.Contains(c.errorFragment)) << c.errorFragment;
    EXPECT_FALSE(log.Contains("ShowReviewCoroutine End"));
  } else {
    EXPECT_TRUE(log.Contains("ShowReviewCoroutine End"));
    EXPECT_FALSE(log.Contains("not NoError"));
  }
  // The token granted by the request must reach the launch unchanged; after a failed request the
  // list stays empty because no launch is made.
  EXPECT_EQ(review->launchedTokens,
            c.launched ? std::vector<std::uint64_t>{ScriptedReview::kToken} : std::vector<std::uint64_t>{});
  EXPECT_TRUE(urls.Urls().empty()) << "nothing is shown to the player or opened";
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ReviewErrorTest,
    ::testing::Values(
        ErrorCase{"BothSucceed", ReviewErrorCode::NoError, ReviewErrorCode::NoError, nullptr, true},
        ErrorCase{"RequestFails", ReviewErrorCode::PromptUnavailable, ReviewErrorCode::NoError,
                  "the review request's error is PromptUnavailable, not NoError", false},
        ErrorCase{"LaunchFails", ReviewErrorCode::NoError, ReviewErrorCode::InvalidRequest,
                  "the review launch's error is InvalidRequest, not NoError", true}),
    [](const auto& info) { return std::string(info.param.name); });

// With the desktop service the card is the review dialog: Show opens it, and the routine, on the
// always-active holder, ends only once the card is closed.
TEST_F(RatingFixture, TheDesktopReviewOpensTheCardAndEndsWhenItCloses) {
  Build();
  panel->Show();
  EXPECT_FALSE(CardShown()) << "the request's answer comes a frame later";
  StepFrames(3);
  EXPECT_TRUE(CardShown());
  // Many idle frames pass with the card open, which shows the routine waits for the close and not
  // for a number of frames.
  StepFrames(30);
  EXPECT_FALSE(log.Contains("ShowReviewCoroutine End"));
  TapNamed("BtnRatingNotNow");
  StepFrames(3);
  EXPECT_TRUE(log.Contains("ShowReviewCoroutine End"));
  EXPECT_FALSE(log.Contains("not NoError"));
}

TEST_F(RatingFixture, ADestroyedPanelIsNoLongerTheDesktopDialog) {
  Build();
  engine.DestroyObject(&panel->Owner());
  Step();
  auto& review = Services::Review();
  const auto request = review.RequestReviewFlow();
  // The answer is delivered on a later frame, so IsDone() would still be false right after the
  // call.
  StepFrames(2);
  ASSERT_TRUE(request.IsDone());
  // The request succeeds even without a panel; the missing dialog shows up only at the launch, as
  // PromptUnavailable.
  ASSERT_EQ(request.Value().error, ReviewErrorCode::NoError);
  // The launch takes the info from the finished request, so the two steps cannot be swapped.
  const auto launch = review.LaunchReviewFlow(request.Value().info);
  StepFrames(2);
  ASSERT_TRUE(launch.IsDone());
  EXPECT_EQ(launch.Value(), ReviewErrorCode::PromptUnavailable);
}

}  // namespace
}  // namespace dm::test
