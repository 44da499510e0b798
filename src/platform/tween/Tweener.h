#pragma once
// The engine component that runs the tweens of one object. tween::moveTo and friends add it
// on first use; as a component of its target it stops when the target is deactivated or
// destroyed. One tween per kind: a new one replaces the running one of its kind.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace swish {

class Tweener final : public Component {
public:
    enum class Kind { Move, Scale, Shake };
    struct Params {
        Kind kind = Kind::Move;
        Vec3 target{};  // position, scale or shake amount in degrees
        EaseType ease = EaseType::EaseOutExpo;
        float time = 1;
        LoopType loop = LoopType::None;
        bool realTime = false;
        float delay = 0;
    };

    explicit Tweener(SceneObject& o) : Component(o) {}

    void run(const Params& p);
    void stopAll();
    int count() const { return static_cast<int>(tweens_.size()); }

    void update() override;
    void onDisable() override { stopAll(); }

    // Swings per cycle of a shake.
    static constexpr float kShakeSwings = 3;

private:
    struct Running {
        Params p;
        Vec3 from{};       // start position or scale
        Quat startRot{};   // shake: the rest rotation it returns to
        double stamp = 0;  // clock at the call
        bool begun = false;
    };
    double clock(const Running& r) const;
    void begin(Running& r);
    void apply(const Running& r, float t);  // t: progress through the cycle, 0..1
    void end(Running& r);                   // stops early: a shake goes back to rest
    std::vector<Running> tweens_;
};

}  // namespace swish
