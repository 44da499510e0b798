#pragma once
// Runs the game from parsed options: headless (frames back to back at a fixed frame time) or
// in a window. Returns the process exit code (docs/cli.md).
#include <iosfwd>
#include <string>

#include "app/CommandLine.h"

namespace swish {

class Engine;

// The window side of a run. main() provides it when the build has a window front end.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // False with a message when there is no display or no usable GL context.
    virtual bool open(const RunOptions& options, std::string& error) = 0;
    // Installs drawing and audio output on the engine (a missing audio device is reported
    // once on `err`, not an error).
    virtual void attach(Engine& engine, std::ostream& err) = 0;
    virtual bool shouldClose() const = 0;
    // Queues this frame's real input; returns the real seconds since the previous call.
    virtual float poll(Engine& engine) = 0;
    virtual void present() = 0;
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
};

// `window` may be null (a build without a window front end); then only --headless runs.
int runGame(const RunOptions& options, std::ostream& err, FrontEnd* window);

}  // namespace swish
