// Running the game: the loading scene first, then play, in a window or headless.
#pragma once

#include "launch_options.h"

namespace dm {

// Returns the process exit status (ExitStatus): 1 for a start-up failure, 2 for an unknown scene,
// 3 for a script that cannot be read or an action that failed.
int RunGame(const LaunchOptions& options);

}  // namespace dm
