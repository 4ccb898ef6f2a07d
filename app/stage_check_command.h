// `doodlemere check-stages`: every stage's pictures exist and its answer stroke and the natural strokes
// it lists, replayed through the real line drawer, solve it, while a tap, a scribble and the strokes it
// lists as wrong do not.
#pragma once

#include "launch_options.h"

namespace dm {

int RunStageCheck(const LaunchOptions& options);

}  // namespace dm
