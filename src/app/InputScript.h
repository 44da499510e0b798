#pragma once
// Input scripts (docs/cli.md): one event per line, "FRAME VERB ARGS...", '#' starts a comment,
// lines in frame order. The player queues each frame's events into the engine before the frame
// is stepped; the recorder writes what a run's input was, as a script that replays it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"
#include "platform/math/Vec.h"

namespace swish {

class Engine;

struct ScriptEvent {
    enum class Verb { Down, Move, Up, Key, Pause, Resume, Click, Slide, Dt, Quit };
    int64_t frame = 0;
    Verb verb = Verb::Down;
    Vec2 position{};    // down, move, up
    Key key = Key::Escape;
    std::string name;  // click, slide
    float value = 0;   // slide: the slider value; dt: seconds
    int line = 0;
};

class InputScript {
public:
    // False with "FILE:LINE: what is wrong" for the first malformed line.
    static bool parse(std::string_view text, const std::string& file, InputScript& out, std::string& error);
    static bool load(const std::string& path, InputScript& out, std::string& error);

    const std::vector<ScriptEvent>& events() const { return events_; }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::vector<ScriptEvent> events_;
};

// What the script asks of the frame about to run, besides input.
struct FrameRequest {
    float dt = 0;              // frame time from now on (carried over between frames)
    bool dtSet = false;        // a `dt` line has set it (the window then follows the script)
    bool quit = false;         // stop after this frame
};

class ScriptPlayer {
public:
    explicit ScriptPlayer(const InputScript& script) : script_(script) {}
    // Queues the events of `frame` into the engine; false with "FILE:LINE: ..." when one cannot
    // be carried out (a click on an object that is not there).
    bool feed(Engine& engine, int64_t frame, FrameRequest& req, std::string& error);

private:
    const InputScript& script_;
    size_t next_ = 0;
};

// Writes one frame's input after it ran (the engine's sampled pointer events and keys, so
// autoplay and the window are caught too), with a `dt` line whenever the frame time changes.
class InputRecorder {
public:
    ~InputRecorder();
    bool open(const std::string& path, std::string& error);
    void frame(Engine& engine, int64_t frame, float dt);
    // Ends the script with `quit` on the last frame, so the replay stops where the run did.
    // False with the first write error ("cannot write 'PATH': No space left on device").
    bool finish(int64_t lastFrame, std::string& error);

private:
    void noteError();

    std::FILE* out_ = nullptr;
    std::string path_;
    int errno_ = 0;  // of the first failed write; 0: none
    float lastDt_ = -1;
};

}  // namespace swish
