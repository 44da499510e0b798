// Tearing a scene down must cost the same per object at any size: a removal that scans what
// is left makes a whole scene quadratic. Two scenes: static colliders, and objects whose
// component runs a sequence (the scheduler stops each component's sequences as it goes). Each
// round tears down ten scenes of 10k and one of 100k, alternating, so both sizes see the same
// machine and the same number of objects; the counters are the median nanoseconds per object
// of each and their ratio (100k over 10k; about 1 when linear).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace swish {
namespace {

// Seconds to tear down a scene of `n` objects made by `build` after one frame has started them.
template <class Build>
double teardownSeconds(int n, Build build) {
    EngineConfig cfg;
    cfg.echoWarnings = false;
    Engine e(cfg);
    for (int i = 0; i < n; ++i) build(e, i);
    e.step(0.02f);
    const auto t0 = std::chrono::steady_clock::now();
    e.resetScene();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class Build>
void measureTeardown(benchmark::State& state, Build build) {
    std::vector<double> small, large;
    for (auto _ : state) {
        double tens = 0;
        for (int i = 0; i < 10; ++i) tens += teardownSeconds(10000, build);
        small.push_back(tens / 100000);
        large.push_back(teardownSeconds(100000, build) / 100000);
    }
    const double a = median(small) * 1e9, b = median(large) * 1e9;
    state.counters["ns_per_object_10k"] = a;
    state.counters["ns_per_object_100k"] = b;
    state.counters["ratio_100k_over_10k"] = b / a;
}

// Static boxes apart from each other: no pairs.
void BM_StaticColliderTeardown(benchmark::State& state) {
    measureTeardown(state, [](Engine& e, int i) {
        SceneObject& o = e.scene().create("b" + std::to_string(i));
        o.setPosition({float(i % 300) * 3, 0, float(i / 300) * 3});
        o.addComponent<BoxCollider>().setSize({1, 1, 1});
    });
}
BENCHMARK(BM_StaticColliderTeardown)->Unit(benchmark::kSecond)->Iterations(7);

// A component that waits for ever, half of them a frame at a time, half for the next step.
class Waiter : public Component {
public:
    explicit Waiter(SceneObject& o, bool perStep) : Component(o), perStep_(perStep) {}
    void start() override { startSequence(perStep_ ? steps() : frames()); }

private:
    Sequence frames() {
        for (;;) co_await NextFrame{};
    }
    Sequence steps() {
        for (;;) co_await NextFixedStep{};
    }
    bool perStep_;
};

void BM_SequenceTeardown(benchmark::State& state) {
    measureTeardown(state, [](Engine& e, int i) {
        e.scene().create("s" + std::to_string(i)).addComponent<Waiter>(i % 2 == 0);
    });
}
BENCHMARK(BM_SequenceTeardown)->Unit(benchmark::kSecond)->Iterations(7);

}  // namespace
}  // namespace swish

BENCHMARK_MAIN();
