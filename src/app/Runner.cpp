/*
 * Carries one run from parsed options to an exit code. start() opens the files and window and
 * builds the engine, frame() then gathers input, steps and records one frame per call, and
 * finish() closes the outputs. Any failure goes through fail(), and the exit code stored there
 * keeps later frame() calls from doing anything. A normal end only sets over_, which leaves the
 * exit code to finish().
 */
#include "app/Runner.h"

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <ostream>

#include "app/Autoplay.h"
#include "app/GameTypes.h"
#include "game/Sounds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/sceneio/SceneManager.h"

namespace swish {

namespace {

// 2 covers bad options and outputs that cannot be opened or, for the screenshot, saved; 3 a bad
// script or scene data; 4 no window; 5 a record or trace that failed while being written.
constexpr int kExitOk = 0, kExitUsage = 2, kExitData = 3, kExitNoDisplay = 4, kExitWrite = 5;

// The same file, whatever names lead to it (a symlink, a hard link, another spelling).
bool sameFile(const std::string& a, const std::string& b) {
    // Compares device and inode, not the text of the paths. If either file does not exist the
    // answer is false, which is right for a record yet to be created.
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

uint64_t clockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

// Options and error stream are kept by reference and must outlive the run. A headless run drops
// the window here, so later code need only test window_.
GameRun::GameRun(const RunOptions& o, std::ostream& err, FrontEnd* window)
    : o_(o), err_(err), window_(o.headless ? nullptr : window) {}

// Defined here because the header only forward-declares types held by unique_ptr, and deleting
// them needs the full types.
GameRun::~GameRun() = default;

// Returns false so that start() and frame() can end with `return fail(...)`. The flush brings out
// what the trace has gathered so far.
bool GameRun::fail(int code) {
    trace_.flush();
    exit_ = code;
    return false;
}

bool GameRun::start() {
    std::string e;
    if (!o_.trace.empty() && !trace_.open(o_.trace, e)) {
        err_ << "swish: --trace: " << e << "\n";
        return fail(kExitUsage);
    }
    trace_.setLive(!o_.headless);
    if (!o_.input.empty() && !InputScript::load(o_.input, script_, e)) {
        err_ << "swish: " << e << "\n";
        return fail(kExitData);
    }
    // A script may stop the clock for a frame (a recorded run starts with `0 dt 0`), but if it
    // leaves it stopped, real time never reaches --seconds and the run would never end.
    if (o_.seconds && !o_.frames) {
        // Only the last `dt` counts: `0 dt 0` followed by `1 dt 0.02` passes, while `0 dt 0` alone
        // is refused unless a `quit` stands somewhere in the script.
        const ScriptEvent* lastDt = nullptr;
        bool quits = false;
        for (const ScriptEvent& ev : script_.events()) {
            if (ev.verb == ScriptEvent::Verb::Dt) lastDt = &ev;
            if (ev.verb == ScriptEvent::Verb::Quit) quits = true;
        }
        if (lastDt && lastDt->value == 0 && !quits) {
            err_ << "swish: " << script_.file() << ":" << lastDt->line
                 << ": dt 0 is the script's last frame time, so --seconds would never be reached\n";
            return fail(kExitData);
        }
    }
    // Opening the record would empty the script before it is played.
    if (!o_.record.empty() && !o_.input.empty() && sameFile(o_.record, o_.input)) {
        err_ << "swish: --record: '" << o_.record << "' is the script given to --input ('" << o_.input
             << "'); recording would overwrite it\n";
        return fail(kExitUsage);
    }
    if (!o_.record.empty() && !recorder_.open(o_.record, e)) {
        err_ << "swish: --record: " << e << "\n";
        return fail(kExitUsage);
    }

    if (!o_.headless) {
        if (!window_) {
            err_ << "swish: this build has no window front end (no display support); run with --headless\n";
            return fail(kExitNoDisplay);
        }
        if (!window_->open(o_, e)) {
            err_ << "swish: cannot open a window (" << e << "); without a display, run with --headless\n";
            return fail(kExitNoDisplay);
        }
    }

    EngineConfig cfg;
    // A given seed wins. Otherwise a headless run uses 1, the same every time, and a windowed run
    // takes its seed from the clock.
    cfg.seed = o_.seed ? *o_.seed : (o_.headless ? 1 : clockSeed());
    cfg.screenSize = Vec2(float(o_.width), float(o_.height));
    cfg.settingsPath = o_.settings;
    engine_ = std::make_unique<Engine>(cfg);
    Engine& engine = *engine_;
    registerGameComponents(engine.registry());
    addGameSounds(engine.audio());
    addGameDrawing(engine.drawing());
    if (trace_.isOpen()) trace_.attach(engine);

    if (window_) window_->attach(engine, err_);

    SceneManager& scenes = engine.scenes();
    scenes.setAssetsDir(o_.assets);
    if (scenes.failed()) {
        err_ << "swish: " << scenes.error() << "\n";
        return fail(kExitData);
    }
    // Asked before loading, so that a mistyped scene name counts as a usage error and not as bad
    // data.
    if (scenes.buildIndexOf(o_.scene) < 0) {
        err_ << "swish: --scene: no scene named '" << o_.scene << "' in the build list (" << o_.assets
             << "/scenes/index.json)\n";
        return fail(kExitUsage);
    }
    scenes.setOverrides(o_.sets);
    // The overrides are checked first, and the scene is loaded only if they pass.
    if (!scenes.checkOverrides() || !scenes.loadNow(o_.scene)) {
        err_ << "swish: " << scenes.error() << "\n";
        return fail(kExitData);
    }

    autoplay_ = o_.autoplay ? makeAutoplay(o_.skill, cfg.seed) : nullptr;
    // The player refers to script_, which is declared before it in the class and so is destroyed
    // after it.
    player_ = std::make_unique<ScriptPlayer>(script_);
    req_.dt = o_.dt;
    trace_.flush();
    return true;
}

bool GameRun::frame() {
    if (over_ || exit_) return false;
    Engine& engine = *engine_;
    // Tested before the frame, so a limit of 0 frames runs none. The 1e-9 absorbs rounding in the
    // summed clock: with --seconds 1, a reading of 0.9999999999 ends the run instead of costing
    // one more frame.
    const bool timeIsUp = (o_.frames && frames_ >= *o_.frames) ||
                          (o_.seconds && engine.time().realtimeAsDouble() >= *o_.seconds - 1e-9);
    if (timeIsUp) {
        over_ = true;
        return false;
    }
    // Read once before the step and used for both playing and recording, so a recorded event
    // replays on the frame it came from.
    const int64_t frame = engine.time().frameCount();
    float dt = req_.dt;
    if (window_) {
        // Real input is queued before the script's events. If the window has been closed, this
        // frame is not stepped, recorded or counted.
        dt = window_->poll(engine);
        if (window_->shouldClose()) {
            over_ = true;
            return false;
        }
    }
    std::string e;
    if (!o_.input.empty() && !player_->feed(engine, frame, req_, e)) {
        err_ << "swish: " << e << "\n";
        return fail(kExitData);
    }
    if (o_.headless || req_.dtSet) dt = req_.dt;  // a recorded run replays at its frame times
    // Comes after the script's events and just before the step that consumes them.
    if (autoplay_) autoplay_->beforeFrame(engine);
    engine.step(dt);
    ++frames_;
    if (!o_.record.empty()) recorder_.frame(engine, frame, dt);
    if (!o_.tracePose.empty()) tracePoses(engine, o_.tracePose);
    trace_.endFrame();  // a page sees a frame's events by the frame's end
    // A scene can also fail while a frame runs; this is checked after the trace has closed the
    // frame, so its events are kept.
    if (engine.scenes().failed()) {
        err_ << "swish: " << engine.scenes().error() << "\n";
        return fail(kExitData);
    }
    if (window_) window_->present();
    // A `quit` takes effect only after its frame has been stepped, recorded and shown.
    if (req_.quit) over_ = true;
    return !over_;
}

// Needs a start() that succeeded, since it uses the engine. A second call just returns the stored
// code.
int GameRun::finish() {
    if (exit_) return *exit_;
    Engine& engine = *engine_;
    bool written = true;
    std::string e;
    // Frames count from 0, so the last one is frames_ - 1: after 10 frames `quit` goes on frame 9.
    // With none run it is -1, and no `quit` is written.
    if (!o_.record.empty() && !recorder_.finish(frames_ - 1, e)) {
        err_ << "swish: --record: " << e << "\n";
        written = false;
    }
    traceEnd(engine, frames_);
    engine.trace().setSink({});  // `end` stays the last line, whatever tearing down logs
    // Still done when the record failed, so both errors are reported.
    if (!trace_.finish(e)) {
        err_ << "swish: --trace: " << e << "\n";
        written = false;
    }

    if (window_ && !o_.screenshot.empty() && !window_->screenshot(o_.screenshot, e)) {
        err_ << "swish: --screenshot: " << e << "\n";
        // A failed screenshot decides the exit code even if a record or trace error came before
        // it.
        return *(exit_ = kExitUsage);
    }
    return *(exit_ = written ? kExitOk : kExitWrite);
}

int runGame(const RunOptions& options, std::ostream& err, FrontEnd* window) {
    GameRun run(options, err, window);
    if (!run.start()) return run.exitCode();
    // The condition does all the work; the body stays empty.
    while (run.frame()) {
    }
    if (run.failed()) return run.exitCode();
    return run.finish();
}

}  // namespace swish
