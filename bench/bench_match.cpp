// A 600-second autoplay match headless: how many times faster than real time it runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

#include "app/CommandLine.h"
#include "app/Runner.h"

namespace {

void BM_AutoplayMatch600s(benchmark::State& state) {
    swish::RunOptions o;
    o.scene = "game";
    o.headless = true;
    o.autoplay = true;
    o.seconds = 600;
    o.seed = 1;
    o.settings = "";  // in memory
    o.assets = SWISH_SOURCE_ASSETS;
    double ratio = 0;
    for (auto _ : state) {
        std::ostringstream err;
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = swish::runGame(o, err, nullptr);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (rc != 0) state.SkipWithError(err.str().c_str());
        ratio = 600.0 / wall;
    }
    state.counters["x_realtime"] = ratio;
}
BENCHMARK(BM_AutoplayMatch600s)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
