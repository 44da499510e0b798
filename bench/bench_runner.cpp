// Scene loading and the headless runner: loading the match scene, copying the ball template,
// and a minute of the match played by the built-in player with tracing off. The runner's goal
// is at least 300 times real time ("realtime_x").
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/GameTypes.h"
#include "app/Runner.h"
#include "game/Sounds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/sceneio/SceneManager.h"

namespace swish {
namespace {

std::unique_ptr<Engine> gameEngine() {
    EngineConfig cfg;
    cfg.echoWarnings = false;
    auto e = std::make_unique<Engine>(cfg);
    registerGameComponents(e->registry());
    addGameSounds(e->audio());
    e->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
    return e;
}

void BM_LoadGameScene(benchmark::State& state) {
    auto e = gameEngine();
    for (auto _ : state)
        if (!e->scenes().loadNow("game")) state.SkipWithError(e->scenes().error().c_str());
}
BENCHMARK(BM_LoadGameScene)->Unit(benchmark::kMillisecond);

void BM_CopyBallTemplate(benchmark::State& state) {
    auto e = gameEngine();
    if (!e->scenes().loadNow("game")) return state.SkipWithError(e->scenes().error().c_str());
    auto* ball = static_cast<Template*>(e->scene().findAsset(Template::kKind, "BasketBall"));
    if (!ball) return state.SkipWithError("no BasketBall template");
    for (auto _ : state) {
        SceneObject& copy = e->scene().instantiate(*ball, {0, 1, 0}, Quat::identity());
        e->scene().destroyImmediate(copy);
    }
}
BENCHMARK(BM_CopyBallTemplate)->Unit(benchmark::kMicrosecond);

void BM_HeadlessMatchMinute(benchmark::State& state) {
    RunOptions o;
    o.headless = true;
    o.scene = "game";
    o.frames = 3600;
    o.autoplay = true;
    o.assets = SWISH_SOURCE_ASSETS;
    std::ostringstream err;
    for (auto _ : state)
        if (runGame(o, err, nullptr) != 0) return state.SkipWithError(err.str().c_str());
    state.counters["realtime_x"] = benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessMatchMinute)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swish

BENCHMARK_MAIN();
