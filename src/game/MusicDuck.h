#pragma once
// Dips the music group of the mixer for a moment on every goal, so the swish stands clear
// above the music; the music's own slider level is left alone.
#include <cstdint>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class GameMgr;

class MusicDuck final : public Component {
public:
    explicit MusicDuck(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<MusicDuck>& b);
    void start() override;
    void update() override;

    Ref<AudioMixer> mixer;
    std::string group = "Music";
    float db = -14;        // depth of the dip
    float hold = 0.45f;    // real seconds at full depth (about the swish's length)
    float release = 0.6f;  // real seconds back to the music's level

private:
    Ref<GameMgr> gm_;
    int32_t lastScore_ = 0;
};

}  // namespace swish
