/*
 * Sweeps the goal holder to and fro by numbered patterns. start() records the holder's position
 * and the pose of each active object under goalhooproot, so it has to run before StartMove(),
 * which restores them and loads rates and leg length from the pattern table. From then on update()
 * passes each frame to advance() in the header, which moves the holder and flips the rates at the
 * end of a leg. The first leg lasts baseLeg and later ones twice that, which keeps the sweep
 * centred on the start pose.
 */
#include "court/AutoMoveAndRotate.h"

#include <array>
#include <cassert>

#include "platform/engine/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/Registry.h"

namespace swish {

// Scene files write a rate record as {"value": [x, y, z], "space": 0 | 1}; both keys optional.
template <>
struct FieldTraits<AutoMoveAndRotate::Vector3andSpace> {
    static const char* typeName() { return "{value: [x, y, z], space: 0 | 1}"; }
    static FieldError check(const json& j, const RefResolver& r) {
        if (!j.is_object()) return "expected {\"value\": [x, y, z], \"space\": 0 | 1}";
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "value" && it.key() != "space") return "unknown key '" + it.key() + "'";
        if (j.contains("value"))
            if (auto e = FieldTraits<Vec3>::check(j["value"], r)) return "value: " + *e;
        if (j.contains("space")) {
            const json& s = j["space"];
            // The integer test comes first because get() throws on a value that is not a number,
            // such as a string.
            if (!s.is_number_integer() || (s.get<int64_t>() != 0 && s.get<int64_t>() != 1))
                return "space: expected 0 (world) or 1 (self)";
        }
        return std::nullopt;
    }
    // Expects JSON that check() has accepted. A key left out keeps the member's present value, so
    // it does not reset it to zero.
    static void apply(AutoMoveAndRotate::Vector3andSpace& m, const json& j, const RefResolver& r) {
        if (j.contains("value")) FieldTraits<Vec3>::apply(m.value, j["value"], r);
        if (j.contains("space")) m.space = static_cast<Space>(j["space"].get<int32_t>());
    }
};

namespace {
struct Pattern {
    Vec3 move;
    Vec3 turn;
    // Seconds from the start pose to the first reversal. Pattern 1 moves 0.2 units a second for 4
    // s and reaches 0.8, then takes 8 s to cross to -0.8.
    float baseLeg;
};
// Every pattern reaches 0.8 units or 20 degrees either side of the start pose.
constexpr std::array<Pattern, 12> kPatterns{{
    {{0, 0, 0}, {0, 0, 0}, 0},  // 0: at rest, leg lengths untouched
    {{0.2f, 0, 0}, {0, 0, 0}, 4},
    {{0, 0.2f, 0}, {0, 0, 0}, 4},
    {{0, 0, 0}, {0, 0, 5}, 4},
    {{0.4f, 0, 0}, {0, 0, 0}, 2},
    {{0, 0.4f, 0}, {0, 0, 0}, 2},
    {{0, 0, 0}, {0, 0, 10}, 2},
    {{0.8f, 0, 0}, {0, 0, 0}, 1},
    {{0, 0.8f, 0}, {0, 0, 0}, 1},
    {{0, 0, 0}, {0, 0, 20}, 1},
    {{0.8f, 0, 0}, {0, 0, 20}, 1},
    {{0.8f, 0.8f, 0}, {0, 0, 20}, 1},
}};

void stopBody(SceneObject& o) {
    if (auto* body = o.getComponent<RigidBody>()) {
        body->setVelocity(Vec3::zero());
        body->setAngularVelocity(Vec3::zero());
    }
}
}  // namespace

void AutoMoveAndRotate::reflect(TypeBuilder<AutoMoveAndRotate>& b) {
    b.field("moveUnitsPerSecond", &AutoMoveAndRotate::moveUnitsPerSecond);
    b.field("rotateDegreesPerSecond", &AutoMoveAndRotate::rotateDegreesPerSecond);
    b.field("ignoreTimescale", &AutoMoveAndRotate::ignoreTimescale);
    b.field("timePadding", &AutoMoveAndRotate::timePadding);
    b.field("timerule", &AutoMoveAndRotate::timerule);
    b.field("starting", &AutoMoveAndRotate::starting);
    b.field("goalhooproot", &AutoMoveAndRotate::goalhooproot).required();
}

void AutoMoveAndRotate::start() {
    lastRealTime = engine().time().realtimeSinceStartup();
    goalholderinitposition = object().position();
    assert(goalhooproot && "AutoMoveAndRotate needs goalhooproot");
    std::vector<SceneObject*> tree;
    goalhooproot->collectTree(tree, /*includeInactive=*/false);
    for (SceneObject* part : tree) {
        stopBody(*part);
        PositionAndRotation pose{part->position(), part->rotation()};
        bool replaced = false;
        // If start() runs again, a part already recorded gets its new pose in its old slot, so the
        // list gains no duplicates and keeps its order.
        for (auto& [ref, recorded] : initialPositions) {
            if (ref.get() == part) {
                recorded = pose;
                replaced = true;
                break;
            }
        }
        if (!replaced) initialPositions.emplace_back(Ref<SceneObject>(part), pose);
    }
}

void AutoMoveAndRotate::resetrigbody() {
    for (auto& [part, pose] : initialPositions) {
        if (!part) continue;  // destroyed since the recording
        part->setPosition(pose.position);
        part->setRotation(pose.rotation);
        // The pose alone is not enough: a body would keep its old speed and leave the restored
        // place.
        stopBody(*part);
    }
}

void AutoMoveAndRotate::StartMove(int32_t intype) {
    // The holder goes back before the parts. They are restored to world poses, and moving the
    // holder afterwards would carry along any that hang beneath it.
    object().setPosition(goalholderinitposition);
    object().setRotation(Quat::identity());
    resetrigbody();
    timePadding = 0;
    // update() does not refresh this while starting is false, so without it the first unscaled
    // step would span the whole idle time.
    lastRealTime = engine().time().realtimeSinceStartup();
    type = intype;
    starting = true;
    if (intype < 0 || intype >= static_cast<int32_t>(kPatterns.size())) return;  // keeps the old rates
    const Pattern& p = kPatterns[static_cast<size_t>(intype)];
    moveUnitsPerSecond.value = p.move;
    rotateDegreesPerSecond.value = p.turn;
    if (intype == 0) {
        starting = false;
        return;
    }
    // timerule is the length of the current leg, which advance() replaces at each reversal with
    // twice timerulelevel. Both start at the base length, so only the first leg is short.
    timerule = p.baseLeg;
    timerulelevel = p.baseLeg;
}

void AutoMoveAndRotate::update() {
    if (!starting) return;
    const Time& time = engine().time();
    float dt = time.deltaTime();
    if (ignoreTimescale) {
        float now = time.realtimeSinceStartup();
        dt = now - lastRealTime;
        lastRealTime = now;
    }
    // The leg clock runs on scaled time even when the motion does not.
    advance(object(), moveUnitsPerSecond, rotateDegreesPerSecond, timePadding, timerule, timerulelevel, dt,
            time.deltaTime());
}

}  // namespace swish
