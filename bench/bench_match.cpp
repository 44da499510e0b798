// A 600-second match headless, the way the runner plays it (no trace): with the built-in
// player, and replaying the same player's shots from an input script (the game and physics
// without the planner). Reports game seconds per wall second and the worst frame.
//
// Each iteration plays the match twice. The throughput pass reads the clock only around the
// whole match: game_s_per_wall_s is the best of those passes. The timed pass reads it around
// every frame; the match is deterministic, so every run plays the same frames, and the worst
// frame is taken over each frame's fastest timed run, which keeps a stray preemption on a
// shared machine from passing for a slow frame (the raw worst is reported beside it). Frames
// that load a scene (Retry after a game over) are the loader's cost and reported apart.
//
// The script of the player's shots is recorded once per process by an untimed autoplayed
// match, so the scripted benchmark runs alone (--benchmark_filter) as well as after the other.
// It is played once more with the physics profile on, outside the timed runs (that reads the
// clock around every step): bullet_share is the part of that run spent in Bullet's own step,
// and bullet_floor_x the speed the match would have if nothing else cost.
//
// The player's cost is read best off BM_AutoplayOverScripted600s, which plays the two in
// turn: autoplayed_over_scripted is the ratio of the medians of their throughputs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Autoplay.h"
#include "app/GameTypes.h"
#include "app/InputScript.h"
#include "game/Sounds.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"

namespace swish {
namespace {

constexpr double kSeconds = 600;
constexpr float kDt = 1.0f / 60;

std::unique_ptr<Engine> matchEngine() {
    EngineConfig cfg;
    cfg.echoWarnings = false;
    cfg.seed = 1;
    auto e = std::make_unique<Engine>(cfg);
    registerGameComponents(e->registry());
    addGameSounds(e->audio());
    e->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
    if (!e->scenes().loadNow("game")) return nullptr;
    return e;
}

struct FrameTimes {
    std::vector<double> fastest;  // per frame, the fastest run so far (seconds)
    std::vector<bool> loads;      // the frame loaded a scene
    double rawWorst = 0;
    void add(size_t frame, double s, bool load) {
        if (fastest.size() <= frame) fastest.resize(frame + 1, 1e9), loads.resize(frame + 1, false);
        fastest[frame] = std::min(fastest[frame], s);
        loads[frame] = load;
        if (!load) rawWorst = std::max(rawWorst, s);
    }
    double worst(bool loading) const {
        double w = 0;
        for (size_t i = 0; i < fastest.size(); ++i)
            if (loads[i] == loading) w = std::max(w, fastest[i]);
        return w;
    }
};

// The first object of a freshly loaded scene is a new one.
int32_t sceneStamp(Engine& e) {
    const auto& objects = e.scene().objects();
    return objects.empty() ? 0 : objects.front()->instanceId();
}

// Plays one match; `feed` queues a frame's input, `after` sees the stepped frame (outside the
// frame's time). With `times`, every frame is timed. Returns the wall seconds.
template <class Feed, class After>
double play(Engine& e, FrameTimes* times, Feed feed, After after) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (size_t frame = 0; e.time().realtimeAsDouble() < kSeconds - 1e-9; ++frame) {
        if (!times) {
            feed(frame);
            e.step(kDt);
            after(frame);
            continue;
        }
        const int32_t stamp = sceneStamp(e);
        const auto t0 = Clock::now();
        feed(frame);
        e.step(kDt);
        const auto t1 = Clock::now();
        times->add(frame, std::chrono::duration<double>(t1 - t0).count(), sceneStamp(e) != stamp);
        after(frame);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(benchmark::State& state, double wall, const FrameTimes& times) {
    state.counters["game_s_per_wall_s"] = kSeconds / wall;
    state.counters["worst_frame_ms"] = times.worst(false) * 1e3;
    state.counters["raw_worst_frame_ms"] = times.rawWorst * 1e3;
    state.counters["scene_load_frame_ms"] = times.worst(true) * 1e3;
}

// Plays the autoplayed match untimed and reads back the input it recorded: "" or what failed.
std::string recordPlayerShots(InputScript& out) {
    auto e = matchEngine();
    if (!e) return "cannot load the game scene";
    const std::string file =
        (std::filesystem::temp_directory_path() / ("swish-bench-shots-" + std::to_string(::getpid()) + ".txt")).string();
    std::string err;
    {
        InputRecorder recorder;
        if (!recorder.open(file, err)) return err;
        auto player = makeAutoplay(1, 1);
        int64_t frames = 0;
        play(
            *e, nullptr, [&](size_t) { player->beforeFrame(*e); },
            [&](size_t frame) {
                recorder.frame(*e, int64_t(frame), kDt);
                frames = int64_t(frame) + 1;
            });
        std::string written;
        if (!recorder.finish(frames - 1, written)) return written;
    }
    const bool loaded = InputScript::load(file, out, err);
    std::filesystem::remove(file);
    return loaded ? std::string() : err;
}

// The built-in player's shots, recorded once per process: null with `err` when they cannot be.
const InputScript* playerShots(std::string& err) {
    static InputScript script;
    static const std::string error = recordPlayerShots(script);
    err = error;
    return error.empty() ? &script : nullptr;
}

// Runs the benchmark's iterations: a throughput pass and a timed pass each, on fresh engines.
// `makeFeed(engine)` gives the pass's input source.
template <class MakeFeed>
void measure(benchmark::State& state, MakeFeed makeFeed) {
    FrameTimes times;
    double best = 1e9;
    for (auto _ : state) {
        for (bool timed : {false, true}) {
            auto e = matchEngine();
            if (!e) return state.SkipWithError("cannot load the game scene");
            auto feed = makeFeed(*e);
            const double wall = play(*e, timed ? &times : nullptr, feed, [](size_t) {});
            if (!timed) best = std::min(best, wall);
        }
    }
    report(state, best, times);
}

// A frame's input from the built-in player.
auto autoplayed(Engine& e) {
    return [&e, player = std::shared_ptr<FrameDriver>(makeAutoplay(1, 1))](size_t) { player->beforeFrame(e); };
}

// A frame's input from the script of the player's shots.
auto replaying(const InputScript* script) {
    return [script](Engine& e) {
        return [&e, player = std::make_shared<ScriptPlayer>(*script), req = FrameRequest{},
                err = std::string()](size_t frame) mutable { player->feed(e, int64_t(frame), req, err); };
    };
}

void BM_AutoplayMatch600s(benchmark::State& state) { measure(state, autoplayed); }
BENCHMARK(BM_AutoplayMatch600s)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same shots from a script: what the game costs without the player.
void BM_ScriptedMatch600s(benchmark::State& state) {
    std::string err;
    const InputScript* script = playerShots(err);
    if (!script) return state.SkipWithError(err.c_str());
    auto replay = replaying(script);
    measure(state, replay);
    auto e = matchEngine();
    if (!e) return state.SkipWithError("cannot load the game scene");
    e->physics().setProfiling(true);
    const double wall = play(*e, nullptr, replay(*e), [](size_t) {});
    const double bullet = e->physics().profile().backendSeconds;
    state.counters["bullet_share"] = bullet / wall;
    state.counters["bullet_floor_x"] = kSeconds / bullet;
}
BENCHMARK(BM_ScriptedMatch600s)->Unit(benchmark::kMillisecond)->Iterations(3);

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The two matches in turn, a pair an iteration with the first of the pair alternating, so a
// change in the shared machine's load falls on both sides alike: the ratio of their medians
// is the built-in player's cost with the least of the noise in it.
void BM_AutoplayOverScripted600s(benchmark::State& state) {
    std::string err;
    const InputScript* script = playerShots(err);
    if (!script) return state.SkipWithError(err.c_str());
    auto replay = replaying(script);
    std::vector<double> withPlayer, withScript;
    bool playerFirst = true;
    for (auto _ : state) {
        for (bool player : {playerFirst, !playerFirst}) {
            auto e = matchEngine();
            if (!e) return state.SkipWithError("cannot load the game scene");
            const double wall = player ? play(*e, nullptr, autoplayed(*e), [](size_t) {})
                                       : play(*e, nullptr, replay(*e), [](size_t) {});
            (player ? withPlayer : withScript).push_back(kSeconds / wall);
        }
        playerFirst = !playerFirst;
    }
    const double a = median(withPlayer), s = median(withScript);
    state.counters["autoplayed_game_s_per_wall_s"] = a;
    state.counters["scripted_game_s_per_wall_s"] = s;
    state.counters["autoplayed_over_scripted"] = a / s;
}
BENCHMARK(BM_AutoplayOverScripted600s)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
}  // namespace swish

BENCHMARK_MAIN();
