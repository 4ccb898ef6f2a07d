// A review service whose answers a test chooses; its completions arrive through the main thread's
// post queue, a frame later, as the real one's do.
#pragma once

#include <vector>

#include "platform/main_thread.h"
#include "platform/services/review_service.h"

namespace dm::test {

class ScriptedReview : public ReviewService {
 public:
  static constexpr std::uint64_t kToken = 41;

  ReviewErrorCode requestError = ReviewErrorCode::NoError;
  ReviewErrorCode launchError = ReviewErrorCode::NoError;
  int requests = 0;
  std::vector<std::uint64_t> launchedTokens;

  AsyncResult<ReviewRequestResult> RequestReviewFlow() override {
    ++requests;
    AsyncResult<ReviewRequestResult> result;
    const bool granted = requestError == ReviewErrorCode::NoError;
    const ReviewRequestResult answer{requestError, granted ? ReviewInfo{kToken} : ReviewInfo{}};
    MainThread::Post([result, answer]() mutable { result.Complete(answer); });
    return result;
  }
  AsyncResult<ReviewErrorCode> LaunchReviewFlow(ReviewInfo info) override {
    launchedTokens.push_back(info.token);
    AsyncResult<ReviewErrorCode> result;
    const ReviewErrorCode answer = launchError;
    MainThread::Post([result, answer]() mutable { result.Complete(answer); });
    return result;
  }
};

}  // namespace dm::test
