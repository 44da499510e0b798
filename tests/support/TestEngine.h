#pragma once
// A small harness for tests: an engine with every component type registered, warnings kept
// off standard error, and helpers to step frames at a fixed frame time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "game/Sounds.h"
#include "match/GameMgr.h"
#include "platform/scene/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/render/Drawing.h"
#include "platform/sceneio/SceneManager.h"

namespace swish::test {

struct TestEngine {
    explicit TestEngine(EngineConfig cfg = quietConfig()) : engine(std::make_unique<Engine>(cfg)) {
        registerGameComponents(engine->registry());
        addGameDrawing(engine->drawing());
    }
    static EngineConfig quietConfig() {
        EngineConfig c;
        c.echoWarnings = false;
        return c;
    }
    // Keeps every trace event in memory.
    void recordTrace() {
        engine->trace().setSink([this](const nlohmann::json& j) { events.push_back(j); });
    }
    void step(int frames = 1, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) engine->step(dt);
    }
    // Steps until `seconds` of real time have passed.
    void run(float seconds, float dt = 1.0f / 60) {
        int frames = static_cast<int>(seconds / dt + 0.5f);
        step(frames, dt);
    }
    // A scene of the game (assets/scenes) loaded with the game's sounds, as the game starts
    // it: empty, or why it did not load.
    std::string loadShipped(const char* scene = "game") {
        addGameSounds(engine->audio());
        engine->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
        return engine->scenes().loadNow(scene) ? std::string() : engine->scenes().error();
    }
    // The loaded game with every level `seconds` long and its target met at once, so a bonus
    // shot comes every few seconds.
    GameMgr& bonusEvery(int32_t seconds) {
        GameMgr& gm = *engine->scene().find("GameManager")->getComponent<GameMgr>();
        gm.targettime.assign(gm.targettime.size(), seconds);
        gm.targetscore.assign(gm.targetscore.size(), 0);
        return gm;
    }
    Engine& operator*() { return *engine; }
    Engine* operator->() { return engine.get(); }

    std::unique_ptr<Engine> engine;
    std::vector<nlohmann::json> events;
};

}  // namespace swish::test
