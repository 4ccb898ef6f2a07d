// Tokens, the lent dialog and the posted completions of the desktop review service.
#include "platform/services/desktop_review_service.h"

#include <memory>
#include <utility>

#include "platform/main_thread.h"

namespace dm {

namespace {

// Runs a two-step flow: a request hands out a token, and a launch spends it to open the lent
// prompt. Each call returns its AsyncResult straight away and completes it through a task posted
// to the main thread, even when the outcome is already known. _openToken holds the one token a
// launch may use.
template <class T>
void CompleteLater(AsyncResult<T> result, T value) {
  MainThread::Post([result, value]() mutable { result.Complete(std::move(value)); });
}

}  // namespace

std::string ReviewErrorCodeName(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::PromptUnavailable: return "PromptUnavailable";
    case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
  }
  return "Unknown";
}

AsyncResult<ReviewRequestResult> DesktopReviewService::RequestReviewFlow() {
  AsyncResult<ReviewRequestResult> result;
  if (!_prompt) {
    CompleteLater(result, ReviewRequestResult{ReviewErrorCode::PromptUnavailable, {}});
    return result;
  }
  // Counting from 1 keeps 0 free to mean no token. After requests give 1 and then 2, only 2 can be
  // launched.
  _openToken = ++_lastToken;
  CompleteLater(result, ReviewRequestResult{ReviewErrorCode::NoError, ReviewInfo{_openToken}});
  return result;
}

AsyncResult<ReviewErrorCode> DesktopReviewService::LaunchReviewFlow(ReviewInfo info) {
  AsyncResult<ReviewErrorCode> result;
  if (info.token == 0 || info.token != _openToken) {
    CompleteLater(result, ReviewErrorCode::InvalidRequest);
    return result;
  }
  // Spent before the prompt runs, so a second launch with it fails even from inside the prompt.
  _openToken = 0;
  // Closing may happen at once (inside the prompt) or frames later; either way only once.
  auto closed = std::make_shared<bool>(false);
  const bool opened = _prompt && _prompt([result, closed] {
    if (*closed) return;
    *closed = true;
    CompleteLater(result, ReviewErrorCode::NoError);
  });
  // A prompt that called back and still returned false has completed the result already.
  if (!opened && !*closed) {
    *closed = true;
    CompleteLater(result, ReviewErrorCode::PromptUnavailable);
  }
  return result;
}

}  // namespace dm
