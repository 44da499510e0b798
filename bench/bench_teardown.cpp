// Tearing a scene of static colliders down must cost the same per collider at any size: a
// removal that scans what is left makes a whole scene quadratic. Each round tears down ten
// scenes of 10k colliders and one of 100k, alternating, so both sizes see the same machine and
// the same number of colliders; the counters are the median nanoseconds per collider of each
// and their ratio (100k over 10k; about 1 when linear).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"

namespace swish {
namespace {

// Seconds to tear down a scene of `n` static boxes after one physics step has built them.
double teardownSeconds(int n) {
    EngineConfig cfg;
    cfg.echoWarnings = false;
    Engine e(cfg);
    for (int i = 0; i < n; ++i) {
        SceneObject& o = e.scene().create("b" + std::to_string(i));
        o.setPosition({float(i % 300) * 3, 0, float(i / 300) * 3});  // apart: no pairs
        o.addComponent<BoxCollider>().setSize({1, 1, 1});
    }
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

void BM_StaticColliderTeardown(benchmark::State& state) {
    std::vector<double> small, large;
    for (auto _ : state) {
        double tens = 0;
        for (int i = 0; i < 10; ++i) tens += teardownSeconds(10000);
        small.push_back(tens / 100000);
        large.push_back(teardownSeconds(100000) / 100000);
    }
    const double a = median(small) * 1e9, b = median(large) * 1e9;
    state.counters["ns_per_collider_10k"] = a;
    state.counters["ns_per_collider_100k"] = b;
    state.counters["ratio_100k_over_10k"] = b / a;
}
BENCHMARK(BM_StaticColliderTeardown)->Unit(benchmark::kSecond)->Iterations(7);

}  // namespace
}  // namespace swish

BENCHMARK_MAIN();
