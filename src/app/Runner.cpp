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
#ifdef SWISH_HAS_WINDOW
#include "platform/window/Window.h"
#endif

namespace swish {

namespace {

constexpr int kExitOk = 0, kExitUsage = 2, kExitData = 3, kExitNoDisplay = 4;

uint64_t clockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

int runGame(const RunOptions& o, std::ostream& err) {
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

#ifdef SWISH_HAS_WINDOW
    std::unique_ptr<Window> window;
    if (!o.headless) {
        WindowConfig wc;
        wc.width = o.width;
        wc.height = o.height;
        window = Window::open(wc, e);
        if (!window) {
            err << "swish: cannot open a window (" << e << "); without a display, run with --headless\n";
            return kExitNoDisplay;
        }
    }
#else
    if (!o.headless) {
        err << "swish: this build has no window front end (no display support); run with --headless\n";
        return kExitNoDisplay;
    }
#endif

    EngineConfig cfg;
    cfg.seed = o.seed ? *o.seed : (o.headless ? 1 : clockSeed());
    cfg.screenSize = Vec2(float(o.width), float(o.height));
    cfg.settingsPath = o.settings;
    Engine engine(cfg);
    registerGameComponents(engine.registry());
    addGameSounds(engine.audio());
    if (trace.isOpen()) trace.attach(engine);

#ifdef SWISH_HAS_WINDOW
    if (window) {
        if (auto out = openAudioOutput(e)) engine.audio().setOutput(std::move(out));
        else err << "swish: no audio device (" << e << "); the game runs silent\n";
        engine.setDrawHook([&] { window->draw(engine); });
    }
#endif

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
        req.pauses.clear();
        float dt = req.dt;
#ifdef SWISH_HAS_WINDOW
        if (window) {
            const float real = static_cast<float>(window->pollEvents(engine));
            if (window->shouldClose()) break;
            engine.setScreenSize(window->framebufferSize());
            dt = real;
        }
#endif
        if (scripted && !player.feed(engine, frame, req, e)) {
            err << "swish: " << e << "\n";
            return kExitData;
        }
        if (o.headless || req.dtSet) dt = req.dt;  // a recorded run replays at its frame times
        if (autoplay) autoplay->beforeFrame(engine);
        engine.step(dt);
        ++frames;
        if (recording) recorder.frame(engine, frame, dt, req.pauses);
        if (!o.tracePose.empty()) tracePoses(engine, o.tracePose);
        if (scenes.failed()) {
            err << "swish: " << scenes.error() << "\n";
            return kExitData;
        }
#ifdef SWISH_HAS_WINDOW
        if (window) window->present();
#endif
        if (req.quit) break;
    }
    if (recording) recorder.finish(frames - 1);
    traceEnd(engine, frames);
    trace.flush();

#ifdef SWISH_HAS_WINDOW
    if (window && !o.screenshot.empty() && !window->saveScreenshot(o.screenshot, e)) {
        err << "swish: --screenshot: " << e << "\n";
        return kExitUsage;
    }
#endif
    return kExitOk;
}

}  // namespace swish
