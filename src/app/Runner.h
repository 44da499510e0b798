#pragma once
// Runs the game from parsed options: headless (frames back to back at a fixed frame time) or
// in a window. Returns the process exit code (docs/cli.md).
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/InputScript.h"
#include "app/TraceWriter.h"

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

class FrameDriver;

// One run, advanced a frame at a time, so that either a loop (runGame) or a host that owns the
// loop (a browser calling back once per display frame) can drive it.
class GameRun {
public:
    // `window` may be null (a build without a window front end); then only --headless runs.
    GameRun(const RunOptions& options, std::ostream& err, FrontEnd* window);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Opens the trace, scripts, window and engine and loads the first scene; false when the
    // run cannot start (exitCode() says why).
    bool start();
    // Runs one frame; false once the run is over: the frame limit, the script's quit or a
    // closed window (call finish()), or a failure (exitCode() is set; finish() is not needed).
    bool frame();
    // Writes the end of the trace and the screenshot; returns the exit code.
    int finish();
    int exitCode() const { return exit_.value_or(0); }
    bool failed() const { return exit_.has_value() && *exit_ != 0; }
    Engine* engine() { return engine_.get(); }

private:
    bool fail(int code);

    const RunOptions& o_;
    std::ostream& err_;
    FrontEnd* window_;
    std::optional<int> exit_;
    TraceWriter trace_;
    InputScript script_;
    InputRecorder recorder_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<FrameDriver> autoplay_;
    std::unique_ptr<ScriptPlayer> player_;
    FrameRequest req_;
    int64_t frames_ = 0;
    bool over_ = false;
};

// Runs a whole game: start, frames until done, finish. Returns the process exit code.
int runGame(const RunOptions& options, std::ostream& err, FrontEnd* window);

}  // namespace swish
