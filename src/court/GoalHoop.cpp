#include "court/GoalHoop.h"

#include <cmath>

#include "platform/physics/Collider.h"

namespace swish {

namespace {
constexpr float kSphereRadius = 0.042f;
constexpr float kPi = 3.1415927f;
}  // namespace

void GoalHoop::start() {
    // First sphere on the +z side of the centre, then on towards +x.
    for (int deg = 0; deg < 360; deg += 30) {
        const float a = static_cast<float>(deg) * kPi / 180.0f;
        auto& sphere = object().addComponent<SphereCollider>();
        sphere.setCenter({kRingCentre.x + kRingRadius * std::sin(a), kRingCentre.y,
                          kRingCentre.z + kRingRadius * std::cos(a)});
        sphere.setRadius(kSphereRadius);
    }
}

}  // namespace swish
