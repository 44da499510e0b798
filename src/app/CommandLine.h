#pragma once
// The command line of swish (docs/cli.md).
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/sceneio/SceneLoader.h"

namespace swish {

struct RunOptions {
    std::string scene = "menu";
    bool headless = false;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    float dt = 1.0f / 60;
    int width = 1280, height = 720;
    std::string input, record;
    bool autoplay = false;
    float skill = 1;
    std::optional<uint64_t> seed;  // default: 1 headless, from the clock with a window
    std::string trace;             // "-": standard output
    std::vector<std::string> tracePose;
    std::vector<FieldOverride> sets;
    std::string settings;  // resolved: the default path when not given ("" keeps it in memory)
    std::string assets;    // resolved: the default folder when not given
    std::string screenshot;
    float renderScale = 0;  // the 3D scene's fixed share of the pixels a side; 0: it adapts
};

// Parses the command line into `out`. Returns -1 to run, or the exit code to stop with: 0 after
// --help or --version, 2 for a bad command line (the message, on `err`, names the option).
int parseCommandLine(int argc, const char* const* argv, RunOptions& out, std::ostream& msg, std::ostream& err);

// Where settings live by default: $XDG_CONFIG_HOME/swish/settings.json, else
// $HOME/.config/swish/settings.json, else "" (kept in memory).
std::string defaultSettingsPath();
// The assets folder installed next to the binary (../share/swish/assets), else the source
// tree's; "" when neither exists.
std::string defaultAssetsDir();

}  // namespace swish
