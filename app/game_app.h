// Running the game: the loading scene first, then play, in a window or headless.
#pragma once

#include "launch_options.h"

namespace dm {

// Returns the process exit status: 0, 1 for a start-up failure, 3 for a script action that failed.
int RunGame(const LaunchOptions& options);

}  // namespace dm
