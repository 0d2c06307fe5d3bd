#pragma once
// The composition root: picks the backends from the options, builds the world and runs it.

#include "app/options.h"

namespace app {

/// Runs the game; returns the process exit code (0 fine, 1 failure at start, 2 bad input).
int RunGame(const LaunchOptions& options);

}  // namespace app
