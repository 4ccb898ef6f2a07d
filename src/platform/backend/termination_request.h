// A request from outside the game to end the process (SIGTERM from a session logout, SIGINT from a
// terminal), turned into an ordinary quit that the main loop sees between two frames.
#pragma once

#include <csignal>

namespace dm {

// While an instance lives, SIGTERM and SIGINT no longer end the process on the spot: they only mark
// the request, so the game leaves its loop and shuts down on the normal path (the store flushed, the
// log closed). A second signal while the first is pending ends the process at once. The handlers in place before are put back when the instance goes. One instance at a
// time; a second one while the first lives adds nothing.
class TerminationRequest {
 public:
  TerminationRequest();
  ~TerminationRequest();
  TerminationRequest(const TerminationRequest&) = delete;
  TerminationRequest& operator=(const TerminationRequest&) = delete;

  // True once a signal arrived (and stays true); safe to ask every frame.
  static bool Requested();
  // The signal that asked, or 0.
  static int Signal();

 private:
  struct sigaction _previousTerm {};
  struct sigaction _previousInt {};
  bool _installed = false;
};

}  // namespace dm
