#include "app/ShotPlanner.h"

#include <algorithm>
#include <cmath>

namespace swish {

namespace {

// One launch, integrated once: the samples are kept and the integration goes on only as far as
// a question about the flight needs, so asking for the crossing of several heights (the ring's
// height at different times) costs one flight.
class Flight {
public:
    Flight(const BallModel& m, Vec3 pos, Vec3 vel, float maxTime, std::vector<FlightSample>& scratch)
        : m_(m), steps_(static_cast<int>(maxTime / m.step)), samples_(scratch) {
        samples_.clear();
        samples_.push_back({0, pos, vel});
        // Falling stays falling when the brake can take less than a step's worth of the speed and
        // cannot push upwards harder than gravity pulls: once the ball is below a height and falling,
        // it never comes back up through it.
        fallingStaysFalling_ = m.gravity.y < 0 && m.step < m.mass && m.maxVelocity >= 0;
    }

    std::optional<FlightSample> descendingCrossing(float planeY) {
        for (int i = 1; i <= steps_; ++i) {
            if (i == static_cast<int>(samples_.size())) extend();
            const FlightSample& prev = samples_[size_t(i - 1)];
            const FlightSample& s = samples_[size_t(i)];
            if (s.vel.y < 0 && prev.pos.y >= planeY && s.pos.y < planeY) {
                const float k = (prev.pos.y - planeY) / (prev.pos.y - s.pos.y);
                return FlightSample{prev.t + k * (s.t - prev.t), lerpUnclamped(prev.pos, s.pos, k),
                                    lerpUnclamped(prev.vel, s.vel, k)};
            }
            if (fallingStaysFalling_ && s.vel.y < 0 && s.pos.y < planeY) return std::nullopt;
        }
        return std::nullopt;
    }

private:
    void extend() {
        const FlightSample& last = samples_.back();
        Vec3 pos = last.pos, vel = last.vel;
        advanceFlight(m_, pos, vel);
        samples_.push_back({static_cast<float>(samples_.size()) * m_.step, pos, vel});
    }

    const BallModel& m_;
    int steps_;
    std::vector<FlightSample>& samples_;
    bool fallingStaysFalling_;
};

}  // namespace

std::optional<FlightSample> descendingCrossing(const BallModel& m, Vec3 pos, Vec3 vel, float planeY,
                                               float maxTime) {
    std::vector<FlightSample> scratch;
    return Flight(m, pos, vel, maxTime, scratch).descendingCrossing(planeY);
}

Vec3 ScreenView::toWorld(float x, float y) const {
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    const float nx = 2.0f * x / screen.x - 1.0f;
    const float ny = 2.0f * y / screen.y - 1.0f;
    const Vec3 d{nx * tanHalfFov * aspect, ny * tanHalfFov, 1.0f};
    return position + rotation * (d * depth);
}

Vec3 RingPath::at(float t) const {
    const float k = std::fmax(t / 0.02f, 0.0f);
    const size_t i = std::min(static_cast<size_t>(k), samples.size() - 2);
    const float f = std::fmin(k - float(i), 1.0f);
    return lerpUnclamped(samples[i], samples[i + 1], f);
}

Vec3 launchVelocity(const AimProblem& p, float speed, float x, float y) {
    const float lift = 100.0f / speed;
    Vec3 w = p.view.toWorld(x, y);
    Vec3 aim{w.x, w.y + lift, w.z};
    return (aim - p.shotPoint).normalized() * speed;
}

float shotSpeedForHold(float elapse) {
    const float tmin = 0.2f, tmax = 0.55f, smin = 3, smax = 12;
    if (elapse < tmin) return smax;
    if (elapse > tmax) return smin;
    const float a = 10000 * elapse, b = 10000 * tmin, c = 10000 * tmax;
    const float r = (a - b) / (c - b);
    return smax - r * (smax - smin);
}

namespace {
struct Miss {
    Vec2 d;  // ball centre minus ring centre, x and z
    float t;
    float entryDeg;
};
// Horizontal miss at the crossing of the ring plane, or nullopt when the ball never comes
// down through it.
std::optional<Miss> missAt(const AimProblem& p, float speed, float x, float y, std::vector<FlightSample>& scratch) {
    Flight flight(p.ball, p.spawn, launchVelocity(p, speed, x, y), 4, scratch);
    // The ring height barely moves during a flight; take it at the flight time iteratively.
    float t = 1.0f;
    for (int k = 0; k < 3; ++k) {
        Vec3 ring = p.ring.at(t);
        auto c = flight.descendingCrossing(ring.y);
        if (!c) return std::nullopt;
        if (std::fabs(c->t - t) < 1e-3f || k == 2) {
            ring = p.ring.at(c->t);
            const float horizontal = std::sqrt(c->vel.x * c->vel.x + c->vel.z * c->vel.z);
            const float entry = std::atan2(-c->vel.y, horizontal) * 57.29578f;
            return Miss{Vec2{c->pos.x - ring.x, c->pos.z - ring.z}, c->t, entry};
        }
        t = c->t;
    }
    return std::nullopt;
}
}  // namespace

std::optional<AimResult> solveAim(const AimProblem& p, float speed, float x, float y, int iterations) {
    std::vector<FlightSample> scratch;
    scratch.reserve(256);
    const float h = 2.0f;  // pixels
    for (int it = 0; it < iterations; ++it) {
        auto f = missAt(p, speed, x, y, scratch);
        if (!f) {
            y += 40;  // too flat to come down through the ring: aim higher
            continue;
        }
        const float miss = std::sqrt(f->d.x * f->d.x + f->d.y * f->d.y);
        if (miss < 0.01f) return AimResult{x, y, miss, f->t, f->entryDeg};
        auto fx = missAt(p, speed, x + h, y, scratch);
        auto fy = missAt(p, speed, x, y + h, scratch);
        if (!fx || !fy) {
            y += 20;
            continue;
        }
        // Jacobian of the miss with respect to the screen point, by forward differences.
        const float a = (fx->d.x - f->d.x) / h, b = (fy->d.x - f->d.x) / h;
        const float c = (fx->d.y - f->d.y) / h, d = (fy->d.y - f->d.y) / h;
        const float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) break;
        float dx = (d * f->d.x - b * f->d.y) / det;
        float dy = (-c * f->d.x + a * f->d.y) / det;
        // Damp big jumps: the map is smooth but far from linear over the whole screen.
        const float lim = 200;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len > lim) {
            dx *= lim / len;
            dy *= lim / len;
        }
        x -= dx;
        y -= dy;
    }
    auto f = missAt(p, speed, x, y, scratch);
    if (!f) return std::nullopt;
    return AimResult{x, y, std::sqrt(f->d.x * f->d.x + f->d.y * f->d.y), f->t, f->entryDeg};
}

}  // namespace swish
