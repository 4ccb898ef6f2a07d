// Signal handlers that only record the request; everything else happens on the main thread.
#include "platform/backend/termination_request.h"

#include <atomic>

namespace dm {
namespace {

// Only lock-free atomics may be touched from a signal handler.
std::atomic<int> g_signal{0};
std::atomic<bool> g_installed{false};
static_assert(std::atomic<int>::is_always_lock_free);

// The first signal asks; a second one (Ctrl-C again, a hung frame) ends the process as if no handler
// were there. signal() and raise() are safe inside a handler.
extern "C" void RecordTermination(int signal) {
  if (g_signal.exchange(signal) != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

}  // namespace

TerminationRequest::TerminationRequest() {
  if (g_installed.exchange(true)) return;
  _installed = true;
  g_signal.store(0);
  struct sigaction action {};
  action.sa_handler = &RecordTermination;
  sigemptyset(&action.sa_mask);
  // Restart interrupted system calls: a write to the store or the log must not fail half way.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &_previousTerm);
  sigaction(SIGINT, &action, &_previousInt);
}

TerminationRequest::~TerminationRequest() {
  if (!_installed) return;
  sigaction(SIGTERM, &_previousTerm, nullptr);
  sigaction(SIGINT, &_previousInt, nullptr);
  g_installed.store(false);
}

bool TerminationRequest::Requested() { return g_signal.load() != 0; }
int TerminationRequest::Signal() { return g_signal.load(); }

}  // namespace dm
