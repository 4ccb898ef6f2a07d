// The desktop review service: tokens good for one launch, the lent dialog, and answers that arrive
// only through the main thread's post queue.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/main_thread.h"
#include "platform/services/desktop_review_service.h"
#include "support/fresh_process.h"

namespace dm::test {
namespace {

class DesktopReviewTest : public ::testing::Test {
 protected:
  // A dialog that opens and keeps its close call for the test to make.
  void LendDialog() {
    // The prompt captures the fixture, so it may only be called while the test object lives.
    // Returning true reports that the dialog opened.
    service.LendPrompt([this](std::function<void()> onClosed) {
      ++opened;
      close = std::move(onClosed);
      return true;
    });
  }
  // Makes a request and runs the queue once, checking on both sides that the answer was held back
  // until then.
  ReviewRequestResult Requested() {
    const auto request = service.RequestReviewFlow();
    EXPECT_FALSE(request.IsDone()) << "answers come through the post queue";
    MainThread::RunPending();
    EXPECT_TRUE(request.IsDone());
    return request.Value();
  }

  // Declared before the service, so it is set up first and torn down last.
  FreshProcess fresh;
  DesktopReviewService service;
  int opened = 0;
  std::function<void()> close;
};

TEST_F(DesktopReviewTest, WithoutADialogTheRequestFails) {
  EXPECT_EQ(Requested().error, ReviewErrorCode::PromptUnavailable);
}

TEST_F(DesktopReviewTest, TheLaunchCompletesWhenTheDialogClosesAndOnlyOnce) {
  LendDialog();
  const ReviewRequestResult request = Requested();
  ASSERT_EQ(request.error, ReviewErrorCode::NoError);
  const auto launch = service.LaunchReviewFlow(request.info);
  EXPECT_EQ(opened, 1);
  MainThread::RunPending();
  EXPECT_FALSE(launch.IsDone()) << "the dialog is still open";
  // An empty function would throw when called, so the test stops here if the prompt never stored
  // its callback.
  ASSERT_TRUE(close);
  close();
  close();
  // Closing the dialog only posts the answer; the launch is done once the queue has run.
  EXPECT_FALSE(launch.IsDone());
  EXPECT_EQ(MainThread::RunPending(), 1) << "one completion for two close calls";
  ASSERT_TRUE(launch.IsDone());
  EXPECT_EQ(launch.Value(), ReviewErrorCode::NoError);
}

// Launch tokens that are not the one the latest request handed out, still unused.
struct TokenCase {
  const char* name;
  int requestsFirst;
  bool launchTwice;
  // The sum is unsigned and wraps, so an offset of -1 cast to 64 bits turns a latest token of 2
  // into 1.
  std::uint64_t offset;  // added to the latest token
};

class DesktopReviewTokenTest : public DesktopReviewTest, public ::testing::WithParamInterface<TokenCase> {};

// Builds a token from the case's numbers and expects the launch to be refused. With requestsFirst
// at 0 the loop is skipped and the token is that of a default result.
TEST_P(DesktopReviewTokenTest, AnyOtherTokenIsAnInvalidRequest) {
  const TokenCase c = GetParam();
  LendDialog();
  ReviewRequestResult request;
  for (int i = 0; i < c.requestsFirst; ++i) request = Requested();
  ReviewInfo info{request.info.token + c.offset};
  // The first launch uses the token up, so the one tested below is its second use.
  if (c.launchTwice) {
    service.LaunchReviewFlow(info);
    MainThread::RunPending();
  }
  // UsedAlready has opened a dialog once by now, so the test compares with this count and not with
  // zero.
  const int openedBefore = opened;
  const auto launch = service.LaunchReviewFlow(info);
  MainThread::RunPending();
  ASSERT_TRUE(launch.IsDone());
  EXPECT_EQ(launch.Value(), ReviewErrorCode::InvalidRequest);
  EXPECT_EQ(opened, openedBefore) << "no dialog for a refused launch";
}

INSTANTIATE_TEST_SUITE_P(Tokens, DesktopReviewTokenTest,
                         ::testing::Values(TokenCase{"NeverRequested", 0, false, 0},
                                           TokenCase{"UsedAlready", 1, true, 0},
                                           TokenCase{"MadeUp", 1, false, 7},
                                           TokenCase{"FromAnEarlierRequest", 2, false, static_cast<std::uint64_t>(-1)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopReviewTest, ADialogThatCannotOpenFailsTheLaunch) {
  LendDialog();
  const ReviewRequestResult request = Requested();
  // Replaced only after the request has succeeded, so the token is good and the refusal to open is
  // the sole cause of the failure.
  service.LendPrompt([](std::function<void()>) { return false; });
  const auto launch = service.LaunchReviewFlow(request.info);
  MainThread::RunPending();
  ASSERT_TRUE(launch.IsDone());
  EXPECT_EQ(launch.Value(), ReviewErrorCode::PromptUnavailable);
}

TEST_F(DesktopReviewTest, AWithdrawnDialogFailsTheNextRequest) {
  LendDialog();
  ASSERT_EQ(Requested().error, ReviewErrorCode::NoError);
  // An empty function takes the dialog back. The request before it succeeded, so the failure after
  // it is due to the withdrawal.
  service.LendPrompt({});
  EXPECT_EQ(Requested().error, ReviewErrorCode::PromptUnavailable);
}

}  // namespace
}  // namespace dm::test
