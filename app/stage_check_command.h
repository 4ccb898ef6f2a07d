// `doodlemere check-stages`: every stage's pictures exist and its answer stroke, replayed through the
// real line drawer, solves it, while a tap and a scribble do not.
#pragma once

#include "launch_options.h"

namespace dm {

int RunStageCheck(const LaunchOptions& options);

}  // namespace dm
