#pragma once
// What the harnesses share: one headless game engine per fuzzing process (building the game's
// sounds for every input would swamp the run), the real assets, and a few frames of play.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/GameTypes.h"
#include "game/Sounds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/sceneio/SceneManager.h"

namespace swish::fuzz {

inline Engine& game() {
    static std::unique_ptr<Engine> engine = [] {
        EngineConfig cfg;
        cfg.echoWarnings = false;
        auto e = std::make_unique<Engine>(cfg);
        registerGameComponents(e->registry());
        addGameSounds(e->audio());
        e->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
        return e;
    }();
    return *engine;
}

inline std::string readAsset(const std::string& relative) {
    std::ifstream in(std::string(SWISH_SOURCE_ASSETS) + "/" + relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Steps the engine; a load the scene asks for that fails ends the play, as it ends a run.
inline void play(Engine& e, int frames) {
    for (int i = 0; i < frames && !e.scenes().failed(); ++i) e.step(1.0f / 60);
    e.scenes().clearError();
}

}  // namespace swish::fuzz
