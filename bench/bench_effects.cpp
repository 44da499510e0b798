// Effects toolkit costs: a frame with 10,000 effects running at once (half stepping after the
// physics step, half at the end of the frame) against the same scene without them, one read
// of a preset, one evaluation of the largest (38-key) preset.
//
//   build/rel/bench_effects --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
// The effects' cost is the median of Frame/Load:1 minus that of Frame/Load:0 (the same scene
// without them); Frame/Load:2 shows how much of it is the scheduler's, resuming as many
// sequences that do nothing.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameTypes.h"
#include "effects/Juice.h"
#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Widgets.h"

using namespace swish;

namespace {

constexpr int kObjects = 5000;  // two effects each

// The scheduler's share: sequences that only wait, as many and of the same two kinds.
Sequence idleAtEndOfFrame() {
    for (;;) co_await EndOfFrame{};
}
Sequence idleAfterPhysics() {
    for (;;) co_await NextFixedStep{};
}

enum Load { kBare = 0, kEffects = 1, kIdleSequences = 2 };

std::unique_ptr<Engine> scene(int load, int objects = kObjects) {
    EngineConfig c;
    c.echoWarnings = false;
    auto e = std::make_unique<Engine>(c);
    Juice& juice = e->scene().create("Juice").addComponent<Juice>();
    std::vector<std::pair<SceneObject*, CanvasGroup*>> targets;
    for (int i = 0; i < objects; ++i) {
        SceneObject& o = e->scene().create("Target");
        targets.emplace_back(&o, &o.addComponent<CanvasGroup>());
    }
    e->step(0.02f);
    if (load == kIdleSequences) {
        for (int i = 0; i < objects; ++i) {
            juice.startSequence(idleAfterPhysics());
            juice.startSequence(idleAtEndOfFrame());
        }
    }
    if (load == kEffects) {
        for (auto [o, g] : targets) {
            // Long enough never to finish while measured.
            juice.MoveTo(o, 1e6f, {10, 0, 0}, false, Juice::Curves::QuadEaseInOut());  // after each physics step
            juice.FadeGroup(g, 1e6f, 0, true);                                          // at the end of the frame
        }
    }
    return e;
}

void Frame(benchmark::State& state) {
    const int load = static_cast<int>(state.range(0));
    auto e = scene(load);
    for (auto _ : state) e->step(0.02f);  // one physics step a frame
    state.SetLabel(load == kEffects ? "10000 effects" : load == kIdleSequences ? "10000 idle sequences" : "bare");
}
BENCHMARK(Frame)->ArgName("Load")->Arg(kBare)->Arg(kEffects)->Arg(kIdleSequences)->Unit(benchmark::kMicrosecond);

// Growth: 1,000, 10,000 and 100,000 effects (two per object), bare scenes of as many objects
// beside them. The per-effect cost is (Effects - Bare) / effects; it should hold as it grows.
void Growth(benchmark::State& state) {
    const int load = static_cast<int>(state.range(0)), effects = static_cast<int>(state.range(1));
    auto e = scene(load, effects / 2);
    for (auto _ : state) e->step(0.02f);
    state.SetItemsProcessed(state.iterations() * effects);
}
BENCHMARK(Growth)
    ->ArgNames({"Load", "Effects"})
    ->ArgsProduct({{kBare, kEffects}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMicrosecond);

void PresetRead(benchmark::State& state) {
    for (auto _ : state) {
        AnimationCurve c = Curves::BounceEaseInOut();
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(PresetRead);

void Evaluate38Keys(benchmark::State& state) {
    const AnimationCurve c = Curves::BounceEaseInOut();
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.evaluate(t));
        t += 0.000731f;
        if (t > 1) t -= 1;
    }
}
BENCHMARK(Evaluate38Keys);

}  // namespace

BENCHMARK_MAIN();
