// Frame time of the game scene in a real window (run it under Xvfb with Mesa's software
// renderer: LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" bench_frame), with
// the built-in player shooting so balls, shadows, the net, bursts and the HUD are all drawn.
// Reports the median and 95th percentile of present-to-present times, and the time from the
// start of the process to the first frame on the screen (window, GL, shaders, generated
// textures, fonts, sounds, the scene). Read both against bench_gl_floor on the same machine
// (its FloorFrame and FloorStart `shader` figures): the aim is a 1280x720 median at most 1.5x the
// bare 4x-multisampled layer and a start at most 1.3x the bare window's.
// The scene's resolution adapts as a player gets it (scale_median, scale_last: where it went);
// SWISH_BENCH_SCALE=S pins it. Sound is on as a player has it: through OpenAL's null device
// unless ALSOFT_DRIVERS names another, so that a machine without a sound card (which skips
// making and uploading every clip) measures the same start as one with, and plays nothing.
// A run whose measured frames show the game stopped (the options panel open, as a focus loss
// would leave it) or no ball thrown fails: it would not have measured the game being played.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "app/Runner.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/frontend/Window.h"
#include "platform/gl/Renderer.h"
#include "platform/scene/Scene.h"
#include "support/TestEngine.h"

namespace swish {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNoDisplay = 4;  // runGame's exit code
const Clock::time_point g_processStart = Clock::now();  // static initialisation: before main()

// CPU time of the whole process, every thread (the software renderer draws on many).
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// CPU time of the calling thread: the game's own thread, which also feeds the renderer its
// triangles (vertex work and binning on a software renderer) before the raster threads start.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The window front end as main() builds it, timing each present.
class TimedWindow final : public FrontEnd {
public:
    std::vector<double> frames;  // ms between presents
    std::vector<double> cpu;     // process CPU ms between presents
    std::vector<double> mainCpu; // the game thread's CPU ms between presents
    std::vector<bool> playing;   // per present: the game ran (not stopped, no panel over it)
    std::vector<double> scales;  // per present: the 3D scene's share of the pixels a side
    std::set<int32_t> balls;     // every thrown ball seen
    double firstFrame = -1;      // ms from `started` to the first present
    Clock::time_point started = Clock::now();

    bool open(const RunOptions& o, std::string& error) override {
        WindowConfig cfg;
        cfg.width = o.width;
        cfg.height = o.height;
        // SWISH_BENCH_SCALE pins the scene's scale, to weigh a change in what pixels cost.
        if (const char* s = std::getenv("SWISH_BENCH_SCALE")) cfg.renderScale = float(std::atof(s));
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        audio_ = openAudioOutputAsync();
        window_ = Window::open(cfg, error);
        return window_ != nullptr;
    }
    void attach(Engine& engine, std::ostream&) override {
        engine_ = &engine;
        if (OpenedAudio a = audio_.get(); a.output) engine.audio().setOutput(std::move(a.output));
        engine.setDrawHook([this, &engine] { window_->draw(engine); });
    }
    bool shouldClose() const override { return window_->shouldClose(); }
    float poll(Engine& engine) override {
        const float dt = static_cast<float>(window_->pollEvents(engine));
        engine.setScreenSize(window_->framebufferSize());
        return dt;
    }
    void present() override {
        window_->present();
        watch();
        scales.push_back(window_->sceneScale());
        const Clock::time_point now = Clock::now();
        if (firstFrame < 0) firstFrame = std::chrono::duration<double, std::milli>(now - started).count();
        else frames.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
        const double c = processCpuMs();
        const double m = threadCpuMs();
        if (lastCpu_ >= 0) {
            cpu.push_back(c - lastCpu_);
            mainCpu.push_back(m - lastMainCpu_);
        }
        lastCpu_ = c;
        lastMainCpu_ = m;
        last_ = now;
    }
    bool screenshot(const std::string&, std::string&) override { return true; }

private:
    void watch() {
        const SceneObject* panel = engine_->scene().find("OptionsPanel");
        playing.push_back(engine_->time().timeScale() > 0 && !(panel && panel->activeInHierarchy()));
        for (const auto& o : engine_->scene().objects())
            if (o->activeInHierarchy() && o->name() == "BasketBall (Clone)") balls.insert(o->instanceId());
    }

    std::future<OpenedAudio> audio_;
    std::unique_ptr<Window> window_;
    Engine* engine_ = nullptr;
    Clock::time_point last_;
    double lastCpu_ = -1, lastMainCpu_ = -1;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// SWISH_BENCH_FRAMES shortens a run while tuning.
int frameCount() {
    const char* n = std::getenv("SWISH_BENCH_FRAMES");
    return n ? std::max(40, std::atoi(n)) : 600;
}

// The game steps 1/60 s a frame whatever the frames take, so every run draws the same
// frames and two builds compare like with like.
class FixedStepScript {
public:
    FixedStepScript() {
        char name[] = "/tmp/swish-bench-frame-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) return;
        const char line[] = "0 dt 0.016666668\n";
        const bool ok = write(fd, line, sizeof line - 1) == ssize_t(sizeof line - 1);
        close(fd);
        path_ = name;
        if (!ok) unlink(name), path_.clear();
    }
    ~FixedStepScript() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

RunOptions gameRun(int width, int height, int frames) {
    RunOptions o;
    o.scene = "game";
    o.width = width;
    o.height = height;
    o.frames = frames;
    o.autoplay = true;
    o.skill = 1;
    o.seed = 3;
    o.assets = SWISH_SOURCE_ASSETS;
    o.settings = "";  // kept in memory
    return o;
}

// First in the file, so it runs first: the process is as cold as a player's.
void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        TimedWindow w;
        w.started = g_processStart;
        if (runGame(gameRun(1280, 720, 1), std::cerr, &w) != 0 || w.firstFrame < 0)
            return state.SkipWithError("no window (run under xvfb-run)");
        state.counters["first_frame_ms"] = w.firstFrame;
        state.counters["process_ms"] = msSince(g_processStart);
    }
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Xvfb resets itself when its last client leaves, and a window opened during the reset finds
// no display: wait for it a little.
int runOpening(const RunOptions& o, TimedWindow& w) {
    int code = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::ostringstream err;
        code = runGame(o, err, &w);
        if (code != kNoDisplay) {
            std::cerr << err.str();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return code;
}

void BM_GameFrame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    for (auto _ : state) {
        TimedWindow w;
        static const FixedStepScript script;
        RunOptions o = gameRun(width, height, frameCount());
        o.input = script.path();
        if (o.input.empty()) return state.SkipWithError("cannot write the frame-time script");
        if (runOpening(o, w) != 0 || w.frames.empty())
            return state.SkipWithError("no window (run under xvfb-run)");
        // The first frames warm caches and compile shader variants; the steady state counts.
        const ptrdiff_t warm = std::min<ptrdiff_t>(30, ptrdiff_t(w.frames.size()) / 2);
        std::vector<double> steady(w.frames.begin() + warm, w.frames.end());
        // frames[i] ends at present i + 1.
        if (std::find(w.playing.begin() + warm + 1, w.playing.end(), false) != w.playing.end())
            return state.SkipWithError("the game stood still (options panel open) during measured frames");
        if (w.balls.empty()) return state.SkipWithError("no ball was thrown");
        state.counters["median_ms"] = percentile(steady, 0.5);
        state.counters["p95_ms"] = percentile(steady, 0.95);
        // What a frame costs across all threads: on a loaded machine the wall times above
        // include waiting for cores, this does not.
        std::vector<double> cpu(w.cpu.begin() + warm, w.cpu.end());
        state.counters["cpu_median_ms"] = percentile(cpu, 0.5);
        std::vector<double> mainCpu(w.mainCpu.begin() + warm, w.mainCpu.end());
        state.counters["main_cpu_median_ms"] = percentile(mainCpu, 0.5);
        state.counters["frames"] = double(steady.size());
        state.counters["balls"] = double(w.balls.size());
        state.counters["first_frame_ms"] = w.firstFrame;
        // The dynamic resolution's choice: its median over the measured frames, and the last.
        state.counters["scale_median"] = percentile(std::vector<double>(w.scales.begin() + warm, w.scales.end()), 0.5);
        state.counters["scale_last"] = w.scales.back();
    }
}
BENCHMARK(BM_GameFrame)->Args({1280, 720})->Args({1920, 1080})->Iterations(1)->Unit(benchmark::kMillisecond);

// The game's view at rest, drawn by a renderer of the benchmark's own in blocks of frames taken
// in turn: the camera still, so the walls and roof are laid from the kept backdrop, and the
// camera panning about a pixel a frame, so every frame draws them whole. laid_over_whole, the
// ratio of the two medians, is what the backdrop saves a frame once the view rests (the game's
// own median mixes both, as its camera glides between shots). SWISH_BENCH_SCALE pins the scale.
void BM_RestingArena(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    for (auto _ : state) {
        WindowConfig cfg;
        cfg.width = width;
        cfg.height = height;
        std::string error, warning;
        std::unique_ptr<Window> window = Window::open(cfg, error);
        if (!window) return state.SkipWithError("no window (run under xvfb-run)");
        Renderer renderer;
        if (!renderer.init(error, warning)) return state.SkipWithError(error.c_str());
        const char* pinned = std::getenv("SWISH_BENCH_SCALE");
        renderer.resolution() = ResolutionController(pinned ? float(std::atof(pinned)) : 1.0f);
        test::TestEngine game;
        auto frame = [&] {
            renderer.draw(*game, width, height, Color{0, 0, 0, 0});
            window->present();
        };
        game->setDrawHook(frame);
        window->pollEvents(*game);
        if (!game.loadShipped().empty()) return state.SkipWithError("the game scene does not load");
        game.step(60);  // the opening settles
        SceneObject& cam = Camera::main(*game)->object();
        const Vec3 rest = cam.position();
        std::vector<double> laid, whole;
        for (int block = 0; block < 16; ++block) {
            const bool still = block % 2 == 0;
            for (int i = 0; i < 24; ++i) {
                cam.setPosition(still ? rest : rest + Vec3{0.02f * float(i + 1), 0, 0});
                const Clock::time_point t0 = Clock::now();
                frame();
                const double ms = msSince(t0);
                if (i < 4) continue;  // the frames that keep the backdrop again
                const auto want = still ? Renderer::Backdrop::Laid : Renderer::Backdrop::Whole;
                if (renderer.drawnBackdrop() != want) return state.SkipWithError("the backdrop was not drawn as meant");
                (still ? laid : whole).push_back(ms);
            }
        }
        state.counters["laid_ms"] = percentile(laid, 0.5);
        state.counters["whole_ms"] = percentile(whole, 0.5);
        state.counters["laid_over_whole"] = percentile(laid, 0.5) / percentile(whole, 0.5);
        state.counters["scale"] = renderer.drawnBudget().scale;
    }
}
BENCHMARK(BM_RestingArena)->Args({1280, 720})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swish

BENCHMARK_MAIN();
