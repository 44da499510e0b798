#pragma once
// The goal holder's mover: translates and turns the holder at constant rates and reverses at
// fixed intervals, so the hoop sweeps back and forth about its start pose. Each pattern start
// puts the holder and every recorded hoop part back where the scene began.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/scene/Component.h"

namespace swish {

class AutoMoveAndRotate final : public Component {
public:
    // A rate per second along or about x, y, z, and the axes it applies in.
    class Vector3andSpace {
    public:
        Vec3 value{0, 0, 0};
        Space space = Space::Self;
    };
    struct PositionAndRotation {
        Vec3 position;
        Quat rotation;
    };

    explicit AutoMoveAndRotate(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<AutoMoveAndRotate>& b);

    void start() override;
    void update() override;

    // Resets the holder and the hoop parts, then starts movement pattern `intype` (0..11).
    void StartMove(int32_t intype);
    // Puts every recorded hoop part back at its recorded world pose, at rest.
    void resetrigbody();

    // The motion itself, one frame of it: `body` (the holder, or a model of it with the same
    // translate and rotate) moves and turns at the rates for `dt`; the leg clock advances by
    // `clockDt` and at the end of a leg the move and the turn about z reverse.
    template <class Body>
    static void advance(Body& body, Vector3andSpace& move, Vector3andSpace& turn, float& padding, float& rule,
                        float ruleLevel, float dt, float clockDt) {
        body.translate(move.value * dt, move.space);
        body.rotate(turn.value * dt, turn.space);
        padding += clockDt;
        if (padding >= rule) {
            move.value = -move.value;
            turn.value.z = -turn.value.z;
            padding = 0;
            rule = 2 * ruleLevel;
        }
    }

    Vector3andSpace moveUnitsPerSecond;
    Vector3andSpace rotateDegreesPerSecond;
    bool ignoreTimescale = false;

private:
    float lastRealTime = 0;

public:
    float timePadding = 0;
    float timerule = 4;
    bool starting = false;
    int32_t type = 0;
    Vec3 goalholderinitposition;
    float timerulelevel = 4;
    Ref<SceneObject> goalhooproot;
    // Recording order matters: parents are restored before their children.
    std::vector<std::pair<Ref<SceneObject>, PositionAndRotation>> initialPositions;
};


}  // namespace swish
