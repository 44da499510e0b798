/*
 * Adds the rim's solid spheres at start and animates the drawn rim after a hard hit.
 * onCollisionEnter() sets the amplitude and zeroes age_, then update() ages the swing and poses
 * the parts by tilt(). Each pose is built from the rest pose saved in start(), so rounding errors
 * do not pile up.
 */
#include "court/GoalHoop.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"

namespace swish {

namespace {
constexpr float kSphereRadius = 0.042f;
constexpr float kPi = 3.1415927f;
// The ring hangs from the board at its far side.
constexpr Vec3 kHinge{GoalHoop::kRingCentre.x, GoalHoop::kRingCentre.y, GoalHoop::kRingCentre.z + GoalHoop::kRingRadius};
// Contacts further than this from the ring's circle are the board's or the pole's.
constexpr float kNearRing = 0.35f;
}  // namespace

void GoalHoop::reflect(TypeBuilder<GoalHoop>& b) {
    b.field("rimParts", &GoalHoop::rimParts);
    b.field("hardHitSpeed", &GoalHoop::hardHitSpeed);
    b.field("wobbleDegrees", &GoalHoop::wobbleDegrees);
    b.field("wobbleSeconds", &GoalHoop::wobbleSeconds);
    b.field("wobbleHz", &GoalHoop::wobbleHz);
}

void GoalHoop::start() {
    // First sphere on the +z side of the centre, then on towards +x.
    for (int deg = 0; deg < 360; deg += 30) {
        const float a = static_cast<float>(deg) * kPi / 180.0f;
        auto& sphere = object().addComponent<SphereCollider>();
        sphere.setCenter({kRingCentre.x + kRingRadius * std::sin(a), kRingCentre.y,
                          kRingCentre.z + kRingRadius * std::cos(a)});
        sphere.setRadius(kSphereRadius);
    }
    rest_.clear();
    for (const Ref<SceneObject>& p : rimParts)
        if (p) rest_.push_back({p, p->localPosition(), p->localRotation()});
}

void GoalHoop::onCollisionEnter(const Collision& c) {
    if (!c.other || !(c.other->compareTag("BasketBall") || c.other->compareTag("BasketBallFire"))) return;
    const float speed = c.relativeVelocity.length();
    // With the defaults, a hit at speed 6 gives 6 / 8 = 0.75 of wobbleDegrees, or 2.25 degrees.
    if (!(speed > hardHitSpeed)) return;
    const Vec3 local = object().inverseTransformPoint(c.point);
    // Signed horizontal distance from the ring's circle, negative inside it. Joined with the
    // height difference below, it gives the distance to the circle itself, so a contact at the
    // ring's centre is rejected.
    const float across = std::hypot(local.x - kRingCentre.x, local.z - kRingCentre.z) - kRingRadius;
    if (std::hypot(across, local.y - kRingCentre.y) > kNearRing) return;
    ++hardHits_;
    // Twice the threshold and harder swing the rim fully.
    amplitude_ = wobbleDegrees * std::clamp(speed / (2 * hardHitSpeed), 0.5f, 1.0f);
    age_ = 0;
}

// A sine under a squared fade: halfway through, a quarter of the amplitude is left. It is zero at
// both ends, so the rim starts and stops without a jump.
float GoalHoop::tilt() const {
    if (age_ < 0 || wobbleSeconds <= 0) return 0;
    const float t = std::min(age_ / wobbleSeconds, 1.0f);
    return amplitude_ * (1 - t) * (1 - t) * std::sin(2 * kPi * wobbleHz * age_);
}

void GoalHoop::update() {
    if (age_ < 0) return;
    age_ += engine().time().deltaTime();
    // Ending before the poses are written makes tilt() return 0, so this last pass puts the parts
    // exactly at rest.
    if (age_ >= wobbleSeconds) age_ = -1;
    const Quat q = Quat::angleAxis(tilt(), Vec3::right());
    for (const Rest& r : rest_) {
        if (!r.part) continue;
        // Turns the part about the hinge instead of its own origin. Hinge and rest position must
        // share one space, so the parts have to be direct children of the hoop.
        r.part->setLocalPosition(kHinge + q * (r.position - kHinge));
        r.part->setLocalRotation(q * r.rotation);
    }
}

}  // namespace swish
