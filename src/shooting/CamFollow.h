#pragma once
// Trails a target from behind and above: eases towards the target's heading (its turn about
// the vertical, whatever its spin) and height and keeps looking at it. Idle without a target (normal play, where the glide moves this object).
//
// The softening fields, all off at 0, keep a hand-over from being a cut: the distance blends in
// from where the object stood, the heading stays near the one it had, the view turns at a bounded
// speed, and the object stays on this side of a wall (the backboard), however the target bounces;
// and a while after the hand-over the object slows to rest, so what comes next starts from a
// still view. With an eye (a child standing above this object, which carries the camera) the
// view is aimed so that the eye, not this object, looks at the target: tilted that much less,
// the target sits in the middle of the picture rather than low in it.
#include <cstdint>

#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class CamFollow final : public Component {
public:
    explicit CamFollow(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<CamFollow>& b);

    void lateUpdate() override;
    void setTarget(Ref<SceneObject> t) { target = t; }

    Ref<SceneObject> target;
    float distance = 10;        // horizontal, behind the target along the eased heading
    float height = 5;           // above the target
    float heightDamping = 2;    // per second
    float rotationDamping = 3;  // per second
    float blendTime = 0;        // scaled seconds from the hand-over distance to `distance`
    float maxSwing = 0;         // degrees the heading may leave the hand-over heading
    float maxTurnSpeed = 0;     // degrees per scaled second, for the heading and the view
    Ref<SceneObject> stayBefore;  // a wall across the hand-over heading, kept in front
    float stayBeforeMargin = 0;
    float restAfter = 0;  // scaled seconds after the hand-over at which it starts to slow (0: never)
    float restTime = 0;   // scaled seconds from then until it stands still
    Ref<SceneObject> eye;  // the child that looks at the target (empty: this object)

private:
    // The direction this object faces for the eye to look at the point.
    Vec3 aimAt(Vec3 point) const;
    // Turns the view towards the direction: at once, or at most maxTurnSpeed, taking the share k.
    void turnTowards(Vec3 want, float dt, float k);
    int32_t followedId_ = 0;  // the target of the last step, to notice a hand-over
    float startHeading_ = 0, heading_ = 0, startDistance_ = 0, followed_ = 0;
};

}  // namespace swish
