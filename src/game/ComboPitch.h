#pragma once
// The goal sound climbs with the streak: this sets its source's pitch for the goal that would
// come next, a semitone higher for each goal the streak already holds, up to `maxSteps`. The
// goal trigger plays its sound during the physics step, before any per-frame call, so the
// pitch must be ready beforehand.
#include <cstdint>

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class GameMgr;

class ComboPitch final : public Component {
public:
    explicit ComboPitch(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<ComboPitch>& b);
    void start() override;
    void update() override;

    float semitones = 1;     // per goal of the streak
    int32_t maxSteps = 8;

    // The pitch the next goal of a streak that holds `combo` goals plays at.
    float pitchFor(int32_t combo) const;

private:
    Ref<GameMgr> gm_;
    AudioSource* source_ = nullptr;
};

}  // namespace swish
