// The desktop's in-app review: no store dialog exists, so the review dialog is the one the game lends
// (its own star panel). Completions arrive through the main thread's post queue, a frame later, as a
// platform service's would.
#pragma once

#include <cstdint>

#include "platform/services/review_service.h"

namespace dm {

class DesktopReviewService : public ReviewService {
 public:
  // Fails with PromptUnavailable while no dialog is lent; otherwise hands out a fresh token.
  AsyncResult<ReviewRequestResult> RequestReviewFlow() override;
  // The token of the latest request, once: opens the lent dialog and completes when it closes.
  // Any other token fails with InvalidRequest; a dialog that cannot open fails with PromptUnavailable.
  AsyncResult<ReviewErrorCode> LaunchReviewFlow(ReviewInfo info) override;
  void LendPrompt(ReviewPrompt prompt) override { _prompt = std::move(prompt); }

 private:
  ReviewPrompt _prompt;
  std::uint64_t _lastToken = 0;
  std::uint64_t _openToken = 0;  // the token a launch may still use; 0 when none
};

}  // namespace dm
