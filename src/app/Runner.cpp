#include "app/Runner.h"

#include <chrono>
#include <memory>
#include <ostream>

#include "app/Autoplay.h"
#include "app/InputScript.h"
#include "app/TraceWriter.h"
#include "game/GameTypes.h"
#include "game/Sounds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/scenes/SceneManager.h"

namespace swish {

namespace {

constexpr int kExitOk = 0, kExitUsage = 2, kExitData = 3, kExitNoDisplay = 4;

uint64_t clockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

int runGame(const RunOptions& o, std::ostream& err, FrontEnd* frontEnd) {
    std::string e;
    TraceWriter trace;
    if (!o.trace.empty() && !trace.open(o.trace, e)) {
        err << "swish: --trace: " << e << "\n";
        return kExitUsage;
    }
    InputScript script;
    const bool scripted = !o.input.empty();
    if (scripted && !InputScript::load(o.input, script, e)) {
        err << "swish: " << e << "\n";
        return kExitData;
    }
    InputRecorder recorder;
    const bool recording = !o.record.empty();
    if (recording && !recorder.open(o.record, e)) {
        err << "swish: --record: " << e << "\n";
        return kExitUsage;
    }

    FrontEnd* window = o.headless ? nullptr : frontEnd;
    if (!o.headless) {
        if (!window) {
            err << "swish: this build has no window front end (no display support); run with --headless\n";
            return kExitNoDisplay;
        }
        if (!window->open(o, e)) {
            err << "swish: cannot open a window (" << e << "); without a display, run with --headless\n";
            return kExitNoDisplay;
        }
    }

    EngineConfig cfg;
    cfg.seed = o.seed ? *o.seed : (o.headless ? 1 : clockSeed());
    cfg.screenSize = Vec2(float(o.width), float(o.height));
    cfg.settingsPath = o.settings;
    Engine engine(cfg);
    registerGameComponents(engine.registry());
    addGameSounds(engine.audio());
    if (trace.isOpen()) trace.attach(engine);

    if (window) window->attach(engine, err);

    SceneManager& scenes = engine.scenes();
    scenes.setAssetsDir(o.assets);
    if (scenes.failed()) {
        err << "swish: " << scenes.error() << "\n";
        return kExitData;
    }
    if (scenes.buildIndexOf(o.scene) < 0) {
        err << "swish: --scene: no scene named '" << o.scene << "' in the build list (" << o.assets
            << "/scenes/index.json)\n";
        return kExitUsage;
    }
    scenes.setOverrides(o.sets);
    if (!scenes.checkOverrides() || !scenes.loadNow(o.scene)) {
        err << "swish: " << scenes.error() << "\n";
        return kExitData;
    }

    std::unique_ptr<FrameDriver> autoplay = o.autoplay ? makeAutoplay(o.skill, cfg.seed) : nullptr;
    ScriptPlayer player(script);
    FrameRequest req;
    req.dt = o.dt;
    int64_t frames = 0;
    auto timeIsUp = [&] {
        return (o.frames && frames >= *o.frames) ||
               (o.seconds && engine.time().realtimeAsDouble() >= *o.seconds - 1e-9);
    };
    while (!timeIsUp()) {
        const int64_t frame = engine.time().frameCount();
        float dt = req.dt;
        if (window) {
            dt = window->poll(engine);
            if (window->shouldClose()) break;
        }
        if (scripted && !player.feed(engine, frame, req, e)) {
            err << "swish: " << e << "\n";
            return kExitData;
        }
        if (o.headless || req.dtSet) dt = req.dt;  // a recorded run replays at its frame times
        if (autoplay) autoplay->beforeFrame(engine);
        engine.step(dt);
        ++frames;
        if (recording) recorder.frame(engine, frame, dt);
        if (!o.tracePose.empty()) tracePoses(engine, o.tracePose);
        if (scenes.failed()) {
            err << "swish: " << scenes.error() << "\n";
            return kExitData;
        }
        if (window) window->present();
        if (req.quit) break;
    }
    if (recording) recorder.finish(frames - 1);
    traceEnd(engine, frames);
    engine.trace().setSink({});  // `end` stays the last line, whatever tearing down logs
    trace.flush();

    if (window && !o.screenshot.empty() && !window->screenshot(o.screenshot, e)) {
        err << "swish: --screenshot: " << e << "\n";
        return kExitUsage;
    }
    return kExitOk;
}

}  // namespace swish
