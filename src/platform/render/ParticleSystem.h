#pragma once
#include <cstdint>

#include "platform/core/Reflect.h"
#include "platform/math/Vec.h"
#include "platform/scene/Component.h"

namespace swish {

// A burst of particles; play() restarts it. The window front end draws the burst.
class ParticleSystem final : public Component {
public:
    explicit ParticleSystem(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<ParticleSystem>& b);
    // Each particle is drawn every frame of the burst: a scene may ask for this many at most.
    static constexpr int32_t kMaxParticles = 1000;
    Color color{1, 0.85f, 0.2f, 1};
    int32_t count = 24;
    float duration = 1;
    float speed = 3;
    void play();  // traces "particles"
    bool isPlaying() const;
    float age() const;  // scaled seconds since the last play; -1 before the first

private:
    double startedAt_ = -1;
};

}  // namespace swish
