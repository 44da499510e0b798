#include "court/NetSim.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace swish {
namespace {
constexpr float kStiffness = 70;  // per second squared: a knot swings back in about a second
constexpr float kDamping = 5;     // per second
constexpr float kCoupling = 40;   // pull towards the mean of the knots above and below
constexpr float kMaxStep = 1.0f / 120;
constexpr float kMaxOffset = 0.6f;  // world units; a knot never flies off
}  // namespace

Vec3 NetSim::restPoint(int row, int col) {
    const float t = float(row) / float(kRows);
    // Narrows quickly under the rim, then hangs nearly straight: how a net cinches.
    const float radius = 0.5f + (kBottomRadius - 0.5f) * (1 - (1 - t) * (1 - t));
    const float a = 2 * mathf::kPi * (float(col) + 0.5f * float(row % 2)) / float(kColumns);
    return {radius * std::sin(a), -t, radius * std::cos(a)};
}

void NetSim::resize() {
    const size_t n = size_t(kRows + 1) * kColumns;
    if (rest_.size() == n) return;
    rest_.assign(n, {});
    offset_.assign(n, {});
    velocity_.assign(n, {});
}

Vec3 NetSim::knot(int row, int col) const {
    const int i = index(row, col);
    return rest_[size_t(i)] + offset_[size_t(i)];
}

float NetSim::sway() const {
    float m = 0;
    for (const Vec3& o : offset_) m = std::max(m, o.length());
    return m;
}

void NetSim::advance(float dt, const std::vector<NetBall>& balls) {
    dt = std::clamp(dt, 0.0f, 0.1f);
    while (dt > 0) {
        const float h = std::min(dt, kMaxStep);
        dt -= h;
        for (int r = 1; r <= kRows; ++r)  // the rim row is tied to the rim
            for (int c = 0; c < kColumns; ++c) {
                const auto i = size_t(index(r, c));
                Vec3 neighbours = offset_[size_t(index(r - 1, c))];
                neighbours = r < kRows ? (neighbours + offset_[size_t(index(r + 1, c))]) * 0.5f : neighbours;
                Vec3 accel = offset_[i] * -kStiffness - velocity_[i] * kDamping + (neighbours - offset_[i]) * kCoupling;
                velocity_[i] = velocity_[i] + accel * h;
                // A ball inside the net shoves the knots it touches outwards and along with it.
                for (const NetBall& b : balls) {
                    Vec3 d = rest_[i] + offset_[i] - b.centre;
                    const float dist = d.length(), reach = b.radius * 1.15f;
                    if (dist >= reach || dist < 1e-5f) continue;
                    const float depth = (reach - dist) / reach;
                    velocity_[i] = velocity_[i] + (d / dist) * (depth * 30 * h) + b.velocity * (depth * 4 * h);
                }
                offset_[i] = offset_[i] + velocity_[i] * h;
                if (float len = offset_[i].length(); len > kMaxOffset) offset_[i] = offset_[i] * (kMaxOffset / len);
            }
    }
}

}  // namespace swish
