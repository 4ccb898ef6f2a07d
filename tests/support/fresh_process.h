// Puts the whole process context back to its start when a test begins and again when it ends.
// Make it the first member of a fixture, so that it runs before the members that install their
// own state (a log capture, a memory store) and after they have gone.
#pragma once

#include "platform/process_context.h"

namespace dm::test {

class FreshProcess {
 public:
  FreshProcess() { ProcessContext::Get().Reset(); }
  ~FreshProcess() { ProcessContext::Get().Reset(); }
  FreshProcess(const FreshProcess&) = delete;
  FreshProcess& operator=(const FreshProcess&) = delete;
};

}  // namespace dm::test
