// Scene files of unusual shape, each at growing size: the time to check, build, activate and
// tear down must grow about linearly with the file (the reported complexity), and 100k
// objects must load in well under a second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/AudioMixer.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/Probe.h"
#include "platform/sceneio/SceneManager.h"

namespace swish {
namespace {

std::unique_ptr<Engine> quietEngine() {
    EngineConfig cfg;
    cfg.echoWarnings = false;
    auto e = std::make_unique<Engine>(cfg);
    test::registerProbes(e->registry());
    return e;
}

// One iteration: the scene is loaded (checked, built, activated, started by a frame) and then
// replaced by an empty one (torn down).
void loadAndTearDown(benchmark::State& state, const std::string& text, size_t objects) {
    auto e = quietEngine();
    for (auto _ : state) {
        if (!e->scenes().loadText(text, "bench.json", "bench", 0)) {
            state.SkipWithError(e->scenes().error().c_str());
            return;
        }
        e->step(1.0f / 60);
        if (e->scene().objects().size() != objects) state.SkipWithError("wrong object count");
        e->scenes().loadText(R"({"objects": []})", "empty.json", "empty", 0);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// N root objects, each with a component.
void BM_FlatObjects(benchmark::State& state) {
    const int n = int(state.range(0));
    std::string text = R"({"objects": [)";
    for (int i = 0; i < n; ++i)
        text += (i ? "," : "") + std::string(R"({"name": "o)") + std::to_string(i) +
                R"(", "components": {"Probe": {"speed": 2}}})";
    text += "]}";
    loadAndTearDown(state, text, size_t(n));
}
BENCHMARK(BM_FlatObjects)->RangeMultiplier(4)->Range(1 << 10, 1 << 17)->Unit(benchmark::kMillisecond)->Complexity();

// Chains as deep as the nesting bound allows (126 objects with a component), as many as make N objects: the
// activation of a chain built link by link was cubic in its depth.
void BM_DeepChains(benchmark::State& state) {
    constexpr int kDepth = 126;  // with its component, the deepest object nests 256 levels
    const int chains = int(state.range(0)) / kDepth;
    std::string chain;
    for (int d = 0; d < kDepth; ++d) chain += R"({"name": "c", "components": {"Probe": {}}, "children": [)";
    for (int d = 0; d < kDepth; ++d) chain += "]}";
    std::string text = R"({"objects": [)";
    for (int i = 0; i < chains; ++i) text += (i ? "," : "") + chain;
    text += "]}";
    loadAndTearDown(state, text, size_t(chains) * kDepth);
}
BENCHMARK(BM_DeepChains)->RangeMultiplier(4)->Range(1 << 10, 1 << 17)->Unit(benchmark::kMillisecond)->Complexity();

// One object with N keys (a material's floats): the duplicate-key check was quadratic.
void BM_ManyKeys(benchmark::State& state) {
    const int n = int(state.range(0));
    std::string text = R"({"materials": [{"name": "M", "floats": {)";
    for (int i = 0; i < n; ++i) text += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\": 1";
    text += R"(}}], "objects": []})";
    loadAndTearDown(state, text, 0);
}
BENCHMARK(BM_ManyKeys)->RangeMultiplier(4)->Range(1 << 10, 1 << 17)->Unit(benchmark::kMillisecond)->Complexity();

// A mixer whose N groups each hang below the one before.
void BM_MixerGroupChain(benchmark::State& state) {
    const int n = int(state.range(0));
    std::string text = R"({"mixers": [{"name": "Mix", "groups": [{"name": "g0"})";
    for (int i = 1; i < n; ++i)
        text += R"(, {"name": "g)" + std::to_string(i) + R"(", "parent": "g)" + std::to_string(i - 1) + "\"}";
    text += R"(]}], "objects": []})";
    loadAndTearDown(state, text, 0);
}
BENCHMARK(BM_MixerGroupChain)->RangeMultiplier(4)->Range(1 << 10, 1 << 17)->Unit(benchmark::kMillisecond)->Complexity();

// A build list of N scene names, read and checked.
void BM_BuildList(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("swish-bench-list-" + std::to_string(n));
    std::filesystem::create_directories(dir / "scenes");
    {
        std::ofstream out(dir / "scenes" / "index.json");
        out << R"({"scenes": [)";
        for (int i = 0; i < n; ++i) out << (i ? "," : "") << "\"s" << i << "\"";
        out << "]}";
    }
    auto e = quietEngine();
    for (auto _ : state) {
        e->scenes().setAssetsDir(dir.string());
        if (e->scenes().failed() || e->scenes().buildList().size() != size_t(n))
            state.SkipWithError(e->scenes().error().c_str());
    }
    std::filesystem::remove_all(dir);
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildList)->RangeMultiplier(4)->Range(1 << 10, 1 << 17)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace swish

BENCHMARK_MAIN();
