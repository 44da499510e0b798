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
}  // namespace

void CamFollow::reflect(TypeBuilder<CamFollow>& b) {
    b.field("target", &CamFollow::target);
    b.field("distance", &CamFollow::distance);
    b.field("height", &CamFollow::height);
    b.field("heightDamping", &CamFollow::heightDamping);
    b.field("rotationDamping", &CamFollow::rotationDamping);
}

void CamFollow::lateUpdate() {
    SceneObject* t = target.get();
    if (!t) return;
    const float dt = engine().time().deltaTime();
    SceneObject& self = object();

    const float wantedAngle = heading(t->rotation());
    const float wantedHeight = t->position().y + height;
    // Frame-rate dependent on purpose: a fixed share of the gap per frame, in scaled time.
    const float angle = mathf::lerpAngle(self.eulerAngles().y, wantedAngle, rotationDamping * dt);
    const float h = mathf::lerp(self.position().y, wantedHeight, heightDamping * dt);

    Vec3 pos = t->position() - (Quat::euler(0, angle, 0) * Vec3::forward()) * distance;
    pos.y = h;
    self.setPosition(pos);
    self.lookAt(t->position());
}

}  // namespace swish
