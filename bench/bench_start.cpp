// Headless start: process start to exit for `swish --headless --frames 1`, the menu and the
// match scene, as a shell or a test harness would see it (exec, dynamic loading, the engine,
// the settings and the scene, one frame, teardown). Target: under 15 ms.
//
//   build/rel/bench_start
//   SWISH_BENCH_BASELINE=/path/to/older/swish build/rel/bench_start
// With a baseline the two programs run alternately, one spawn each in turn, so that a busy
// machine slows both alike; the counters give each one's median and the ratio of the medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

double runOnceMs(const std::string& program, bool game) {
    // A settings file that is not there: the defaults, as on a first start, and no player's file read.
    static const std::string settings =
        (std::filesystem::temp_directory_path() / ("swish-bench-start-" + std::to_string(::getpid())) / "settings.json")
            .string();
    std::vector<std::string> args = {program, "--headless", "--frames", "1", "--settings", settings};
    if (game) args.insert(args.end(), {"--scene", "game"});
    args.insert(args.end(), {"--assets", SWISH_SOURCE_ASSETS});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_HeadlessOneFrame(benchmark::State& state) {
    const bool game = state.range(0) == 1;
    const char* baseline = std::getenv("SWISH_BENCH_BASELINE");
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const double a = runOnceMs(SWISH_BINARY, game);
        if (a < 0) return state.SkipWithError("swish --headless --frames 1 failed");
        ours.push_back(a);
        if (baseline) {
            const double b = runOnceMs(baseline, game);
            if (b < 0) return state.SkipWithError("the baseline program failed");
            theirs.push_back(b);
        }
    }
    state.SetLabel(game ? "game scene" : "menu scene");
    state.counters["median_ms"] = median(ours);
    if (baseline) {
        state.counters["baseline_median_ms"] = median(theirs);
        state.counters["ratio"] = median(ours) / median(theirs);
    }
}
BENCHMARK(BM_HeadlessOneFrame)->ArgName("game")->Arg(0)->Arg(1)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
