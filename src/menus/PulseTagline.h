#pragma once
// The menu's tagline breathes: its group's alpha swings gently for as long as the menu shows.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class PulseTagline final : public Component {
public:
    explicit PulseTagline(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<PulseTagline>& b);
    void start() override;
    float period = 2.4f;  // seconds per swing
    float lowAlpha = 0.45f;
    float highAlpha = 1;
};

}  // namespace swish
