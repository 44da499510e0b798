// The engine core's per-frame cost: a scene of 1,000 objects, each with a per-frame component
// that runs one sequence resuming every frame, also at ten and a hundred times that; and one
// evaluation of a 4-key curve.
#include <benchmark/benchmark.h>

#include "platform/curves/AnimationCurve.h"
#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace swish {
namespace {

class Spinner : public Component {
public:
    explicit Spinner(SceneObject& o) : Component(o) {}
    void start() override { startSequence(tick()); }
    void update() override { angle += 90 * engine().time().deltaTime(); }
    Sequence tick() {
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    }
    float angle = 0;
    int ticks = 0;
};

void BM_Frame1000ObjectsAndSequences(benchmark::State& state) {
    EngineConfig cfg;
    cfg.echoWarnings = false;
    Engine e(cfg);
    for (int i = 0; i < 1000; ++i) e.scene().create("Obj" + std::to_string(i)).addComponent<Spinner>();
    for (int i = 0; i < 10; ++i) e.step(1.0f / 60);  // past the first activation
    if (e.scheduler().liveSequences() != 1000) state.SkipWithError("expected 1,000 live sequences");
    for (auto _ : state) e.step(1.0f / 60);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Frame1000ObjectsAndSequences)->Unit(benchmark::kMicrosecond);

// The same frame at 1,000, 10,000 and 100,000 objects: items_per_second should hold as it grows.
void BM_FrameObjectsAndSequences(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EngineConfig cfg;
    cfg.echoWarnings = false;
    Engine e(cfg);
    for (int i = 0; i < n; ++i) e.scene().create("Obj" + std::to_string(i)).addComponent<Spinner>();
    for (int i = 0; i < 10; ++i) e.step(1.0f / 60);
    if (e.scheduler().liveSequences() != size_t(n)) state.SkipWithError("expected a live sequence per object");
    for (auto _ : state) e.step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameObjectsAndSequences)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_CurveEvaluate4Keys(benchmark::State& state) {
    const AnimationCurve c{{0, 0, 0, 2}, {0.3f, 0.6f, 1, 1}, {0.7f, 0.9f, 0.5f, 0.5f}, {1, 1, 0, 0}};
    float t = 0, sum = 0;
    for (auto _ : state) {
        sum += c.evaluate(t);
        t += 0.001953125f;
        if (t > 1.1f) t = -0.1f;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CurveEvaluate4Keys);

}  // namespace
}  // namespace swish

BENCHMARK_MAIN();
