#pragma once
// Runs the game from parsed options: headless (frames back to back at a fixed frame time) or
// in a window. Returns the process exit code (docs/cli.md).
#include <iosfwd>

#include "app/CommandLine.h"

namespace swish {

int runGame(const RunOptions& options, std::ostream& err);

}  // namespace swish
