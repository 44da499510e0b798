#include "shooting/CamFollow.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"
#include "platform/reflect/Registry.h"

namespace swish {

namespace {
// The turn about the world's vertical axis that a rotation holds (its twist about y). For a
// rotation without roll it is the Euler yaw; unlike that yaw it does not jump by 180 degrees
// when a ball spun backwards pitches past 90 degrees, so the view stays behind the ball.
float heading(const Quat& q) { return 2 * std::atan2(q.y, q.w) * mathf::kRad2Deg; }

float smoothstep(float x) {
    x = mathf::clamp01(x);
    return x * x * (3 - 2 * x);
}

Vec3 along(float headingDeg) { return Quat::euler(0, headingDeg, 0) * Vec3::forward(); }
}  // namespace

void CamFollow::reflect(TypeBuilder<CamFollow>& b) {
    b.field("target", &CamFollow::target);
    b.field("distance", &CamFollow::distance);
    b.field("height", &CamFollow::height);
    b.field("heightDamping", &CamFollow::heightDamping);
    b.field("rotationDamping", &CamFollow::rotationDamping);
    b.field("blendTime", &CamFollow::blendTime);
    b.field("maxSwing", &CamFollow::maxSwing);
    b.field("maxTurnSpeed", &CamFollow::maxTurnSpeed);
    b.field("stayBefore", &CamFollow::stayBefore);
    b.field("stayBeforeMargin", &CamFollow::stayBeforeMargin);
    b.field("restAfter", &CamFollow::restAfter);
    b.field("restTime", &CamFollow::restTime);
    b.field("eye", &CamFollow::eye);
}

void CamFollow::lateUpdate() {
    SceneObject* t = target.get();
    if (!t) {
        followedId_ = 0;
        object().drawWith(nullptr);
        return;
    }
    const float dt = engine().time().deltaTime();
    SceneObject& self = object();
    if (t->instanceId() != followedId_) {
        followedId_ = t->instanceId();
        startHeading_ = heading_ = self.eulerAngles().y;
        const Vec3 gap = t->position() - self.position();
        startDistance_ = std::hypot(gap.x, gap.z);
        followed_ = 0;
    }
    followed_ += dt;
    // The share of this step's move and turn that is taken: 1 until the object starts to rest.
    float k = 1;
    if (restAfter > 0) k = restTime > 0 ? 1 - smoothstep((followed_ - restAfter) / restTime) : (followed_ < restAfter);
    if (k <= 0) {
        self.drawWith(nullptr);
        return;
    }

    float wantedAngle = heading(t->rotation());
    if (maxSwing > 0)
        wantedAngle = startHeading_ + mathf::clamp(mathf::deltaAngle(startHeading_, wantedAngle), -maxSwing, maxSwing);
    const float wantedHeight = t->position().y + height;
    // Frame-rate dependent on purpose: a fixed share of the gap per frame, in scaled time.
    float angle = mathf::lerpAngle(heading_, wantedAngle, rotationDamping * dt);
    if (maxTurnSpeed > 0) {
        const float most = maxTurnSpeed * dt;
        angle = heading_ + mathf::clamp(mathf::deltaAngle(heading_, angle), -most, most);
    }
    heading_ += mathf::deltaAngle(heading_, angle) * k;
    angle = heading_;
    const float h = mathf::lerp(self.position().y, wantedHeight, heightDamping * dt);
    const float d = blendTime > 0 ? startDistance_ + (distance - startDistance_) * smoothstep(followed_ / blendTime)
                                  : distance;

    Vec3 pos = t->position() - along(angle) * d;
    pos.y = h;
    if (SceneObject* wall = stayBefore.get()) {
        const Vec3 n = along(startHeading_);
        const float past = dot(pos - wall->position(), n) + stayBeforeMargin;
        if (past > 0) pos -= n * past;
    }
    const Vec3 from = self.position();
    pos = from + (pos - from) * k;
    self.setPosition(pos);
    if (maxTurnSpeed <= 0 && k >= 1 && !eye.get()) self.lookAt(t->position());
    else turnTowards(aimAt(t->position()), dt, k);
    // Drawn as far behind the steps as the ball is, so the ball holds still in view; a camera
    // coming to rest no longer keeps up with it. Marked once the pose is final.
    self.drawWith(k >= 1 ? t : nullptr);
}

Vec3 CamFollow::aimAt(Vec3 point) const {
    const SceneObject& self = object();
    const Vec3 gap = point - self.position();
    if (gap.lengthSquared() < 1e-12f) return {};
    const SceneObject* e = eye.get();
    if (!e) return gap.normalized();
    const float across = std::hypot(gap.x, gap.z), reach = gap.length();
    // The eye rides on this object's up, which tilts with the view (no roll): the line of
    // sight from it passes the point when the tilt is the point's elevation less asin(lift / reach).
    const float lift = dot(e->position() - self.position(), self.up());
    // Nearer than the eye is off, no tilt does it: then the object itself looks at the point.
    if (std::fabs(lift) >= reach) return gap.normalized();
    const float limit = 89 * mathf::kDeg2Rad;
    const float tilt = mathf::clamp(std::atan2(gap.y, across) - std::asin(lift / reach), -limit, limit);
    Vec3 flat = across > 1e-6f ? Vec3{gap.x / across, 0, gap.z / across} : Vec3{self.forward().x, 0, self.forward().z};
    if (flat.lengthSquared() < 1e-12f) return gap / reach;
    flat = flat.normalized();
    return flat * std::cos(tilt) + Vec3::up() * std::sin(tilt);
}

void CamFollow::turnTowards(Vec3 want, float dt, float k) {
    SceneObject& self = object();
    if (want.lengthSquared() < 1e-12f) return;
    // Towards the direction at a bounded speed, tilting and turning, never rolling.
    const Vec3 now = self.forward();
    const Vec3 axis = cross(now, want);
    const float gapDeg = std::atan2(axis.length(), dot(now, want)) * mathf::kRad2Deg;
    const float turn = std::fmin(gapDeg, maxTurnSpeed > 0 ? maxTurnSpeed * dt : gapDeg) * k;
    const Vec3 look = turn < gapDeg ? Quat::angleAxis(turn, axis) * now : want;
    self.setRotation(Quat::lookRotation(look, Vec3::up()));
}

}  // namespace swish
