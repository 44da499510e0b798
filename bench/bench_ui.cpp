// UI and tween costs per frame: 1,000 widgets laid out and hit-tested (and 10,000, for growth),
// 1,000 running tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

using namespace swish;

namespace {

EngineConfig quiet() {
    EngineConfig c;
    c.echoWarnings = false;
    return c;
}

// Ten panels of a hundred buttons each (a grid of 10 x 10 per panel), every button with a
// label child, under one canvas.
std::vector<RectTransform*> buildWidgets(Engine& e, int panels = 10) {
    std::vector<RectTransform*> rects;
    SceneObject& canvas = e.scene().create("Canvas");
    canvas.addComponent<Canvas>();
    for (int p = 0; p < panels; ++p) {
        SceneObject& panel = e.scene().create("Panel", &canvas);
        auto& prt = panel.addComponent<RectTransform>();
        prt.setAnchorMin({0, 0});
        prt.setAnchorMax({1, 1});
        prt.setSizeDelta({-40, -40});
        prt.setAnchoredPosition({float(p), 0});
        for (int i = 0; i < 100; ++i) {
            SceneObject& b = e.scene().create("Button", &panel);
            auto& rt = b.addComponent<RectTransform>();
            const float fx = float(i % 10) / 10, fy = float(i / 10) / 10;
            rt.setAnchorMin({fx, fy});
            rt.setAnchorMax({fx + 0.1f, fy + 0.1f});
            rt.setSizeDelta({-8, -8});
            rt.setAnchoredPosition({0, 0});
            b.addComponent<Image>();
            b.addComponent<Button>();
            SceneObject& label = e.scene().create("Label", &b);
            auto& lrt = label.addComponent<RectTransform>();
            lrt.setAnchorMin({0, 0});
            lrt.setAnchorMax({1, 1});
            lrt.setSizeDelta({0, 0});
            label.addComponent<Text>().setText("OK");
            rects.push_back(&rt);
        }
    }
    return rects;
}

// What a frame of UI costs: every rectangle resolved to the screen (as drawing does) and one
// press and release routed to the topmost button.
void BM_Layout1000WidgetsAndHitTest(benchmark::State& state) {
    Engine e(quiet());
    std::vector<RectTransform*> rects = buildWidgets(e);
    float sum = 0;
    for (auto _ : state) {
        for (RectTransform* rt : rects) sum += rt->screenRect().x;
        benchmark::DoNotOptimize(e.ui().controlAt({640, 360}));
        benchmark::DoNotOptimize(e.ui().controlAt({100, 650}));
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rects.size()));
}
BENCHMARK(BM_Layout1000WidgetsAndHitTest)->Unit(benchmark::kMicrosecond);

// Growth: the same pass and two presses at 1,000 and 10,000 buttons; items_per_second should hold.
void BM_LayoutWidgetsAndHitTest(benchmark::State& state) {
    Engine e(quiet());
    std::vector<RectTransform*> rects = buildWidgets(e, static_cast<int>(state.range(0)) / 100);
    float sum = 0;
    for (auto _ : state) {
        for (RectTransform* rt : rects) sum += rt->screenRect().x;
        benchmark::DoNotOptimize(e.ui().controlAt({640, 360}));
        benchmark::DoNotOptimize(e.ui().controlAt({100, 650}));
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rects.size()));
}
BENCHMARK(BM_LayoutWidgetsAndHitTest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same through the engine: a click per frame on top of the layout pass.
void BM_Frame1000WidgetsWithClick(benchmark::State& state) {
    Engine e(quiet());
    std::vector<RectTransform*> rects = buildWidgets(e);
    float sum = 0;
    for (auto _ : state) {
        e.input().pointerDown({640, 360});
        e.input().pointerUp({640, 360});
        e.step(1.0f / 60);
        for (RectTransform* rt : rects) sum += rt->screenRect().x;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Frame1000WidgetsWithClick)->Unit(benchmark::kMicrosecond);

// 1,000 objects each with a running tween that never ends (move, scale and shake in turn).
void BM_Frame1000Tweens(benchmark::State& state) {
    Engine e(quiet());
    for (int i = 0; i < 1000; ++i) {
        SceneObject& o = e.scene().create("T");
        switch (i % 3) {
            case 0: tween::moveTo(o, {.position = {float(i), 5, 0}, .time = 2, .looptype = LoopType::PingPong}); break;
            case 1: tween::scaleTo(o, {.scale = {2, 2, 2}, .time = 1.5f, .looptype = LoopType::PingPong}); break;
            default:
                tween::shakeRotation(o, {.amount = {0, 0, 2}, .easetype = EaseType::EaseInOutCubic, .time = 1,
                                         .looptype = LoopType::PingPong});
        }
    }
    for (auto _ : state) e.step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Frame1000Tweens)->Unit(benchmark::kMicrosecond);

// Baseline for the one above: the same objects with no tween.
void BM_Frame1000PlainObjects(benchmark::State& state) {
    Engine e(quiet());
    for (int i = 0; i < 1000; ++i) e.scene().create("T");
    for (auto _ : state) e.step(1.0f / 60);
}
BENCHMARK(BM_Frame1000PlainObjects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
