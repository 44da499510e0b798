// The built-in player's aim searches on one shot: a plan's searches made one at a time and
// together (their launches flown side by side). Both give the same aims; compare their times.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/ShotPlanner.h"

namespace swish {
namespace {

// A shot at a ring 8.5 m away that slides sideways, as the planner sees a moving hoop.
AimProblem movingRing() {
    AimProblem p;
    p.spawn = {0, 1.2f, 0};
    p.shotPoint = p.spawn;
    p.view.position = {0, 1.8f, 0};
    p.view.rotation = Quat::euler({0, 180, 0});
    for (int i = 0; i <= 200; ++i) p.ring.samples.push_back({0.3f + 0.8f * 0.02f * float(i), 2.874f, -8.5f});
    return p;
}

// The braked speeds of the holds a plan tries, each from three starting heights.
std::vector<AimStart> planStarts() {
    std::vector<AimStart> out;
    for (int hold = 12; hold <= 24; ++hold)
        for (float gy : {0.55f, 0.75f, 0.9f}) {
            const float speed = shotSpeedForHold(float(hold) / 60);
            if (speed > 9) out.push_back({speed, 640, gy * 720});
        }
    return out;
}

void BM_AimsOneByOne(benchmark::State& state) {
    const AimProblem p = movingRing();
    const auto starts = planStarts();
    for (auto _ : state)
        for (const AimStart& s : starts) benchmark::DoNotOptimize(solveAim(p, s.speed, s.x, s.y));
    state.counters["searches"] = double(starts.size());
}
BENCHMARK(BM_AimsOneByOne)->Unit(benchmark::kMicrosecond);

void BM_AimsTogether(benchmark::State& state) {
    const AimProblem p = movingRing();
    const auto starts = planStarts();
    for (auto _ : state) benchmark::DoNotOptimize(solveAims(p, starts));
    state.counters["searches"] = double(starts.size());
}
BENCHMARK(BM_AimsTogether)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace swish

BENCHMARK_MAIN();
