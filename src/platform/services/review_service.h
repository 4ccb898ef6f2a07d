// The in-app review service: a request that yields a review token, then a launch of the review
// dialog with that token. Both are asynchronous operations that a frame routine can wait on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/routine.h"

namespace dm {

enum class ReviewErrorCode {
  NoError,
  // Nothing can show a review dialog now (no prompt was lent, or the one lent is gone).
  PromptUnavailable,
  // A launch with a token this service did not hand out, or one already used.
  InvalidRequest,
};

// "NoError", "PromptUnavailable", "InvalidRequest".
std::string ReviewErrorCodeName(ReviewErrorCode code);

// What a successful request hands out; good for one launch.
struct ReviewInfo {
  std::uint64_t token = 0;
};

struct ReviewRequestResult {
  ReviewErrorCode error = ReviewErrorCode::NoError;
  ReviewInfo info;
};

// A dialog the game lends the service where the platform has none of its own. It opens itself and
// runs `onClosed` once when the player has closed it; false when it cannot be opened.
using ReviewPrompt = std::function<bool(std::function<void()> onClosed)>;

class ReviewService {
 public:
  virtual ~ReviewService() = default;
  virtual AsyncResult<ReviewRequestResult> RequestReviewFlow() = 0;
  // Completes when the review dialog has been closed, or at once with an error.
  virtual AsyncResult<ReviewErrorCode> LaunchReviewFlow(ReviewInfo info) = 0;
  // Replaces the lent dialog; an empty function withdraws it. Services with a dialog of their own ignore it.
  virtual void LendPrompt(ReviewPrompt prompt) { (void)prompt; }
};

}  // namespace dm
