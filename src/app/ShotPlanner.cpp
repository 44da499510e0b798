#include "app/ShotPlanner.h"

#include <cmath>

namespace swish {

void predictFlight(const BallModel& m, Vec3 pos, Vec3 vel, float maxTime,
                   const std::function<bool(const FlightSample&)>& visit) {
    const int steps = static_cast<int>(maxTime / m.step);
    for (int i = 1; i <= steps; ++i) {
        Vec3 accel = m.gravity;
        const float s = vel.length();
        if (s > m.maxVelocity && s > 0) accel += (vel / s) * (-(s - m.maxVelocity) / m.mass);
        vel += accel * m.step;
        pos += vel * m.step;
        if (!visit({i * m.step, pos, vel})) return;
    }
}

std::optional<FlightSample> descendingCrossing(const BallModel& m, Vec3 pos, Vec3 vel, float planeY,
                                               float maxTime) {
    std::optional<FlightSample> out;
    FlightSample prev{0, pos, vel};
    predictFlight(m, pos, vel, maxTime, [&](const FlightSample& s) {
        if (s.vel.y < 0 && prev.pos.y >= planeY && s.pos.y < planeY) {
            const float k = (prev.pos.y - planeY) / (prev.pos.y - s.pos.y);
            out = FlightSample{prev.t + k * (s.t - prev.t), lerpUnclamped(prev.pos, s.pos, k),
                               lerpUnclamped(prev.vel, s.vel, k)};
            return false;
        }
        prev = s;
        return true;
    });
    return out;
}

Vec3 launchVelocity(const AimProblem& p, float x, float y) {
    Vec3 w = p.screenToWorld(x, y);
    Vec3 aim{w.x, w.y + p.lift, w.z};
    return (aim - p.shotPoint).normalized() * p.speed;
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
std::optional<Miss> missAt(const AimProblem& p, float x, float y) {
    // The ring height barely moves during a flight; take it at the flight time iteratively.
    float t = 1.0f;
    for (int k = 0; k < 3; ++k) {
        Vec3 ring = p.ringAt(t);
        auto c = descendingCrossing(p.ball, p.spawn, launchVelocity(p, x, y), ring.y);
        if (!c) return std::nullopt;
        if (std::fabs(c->t - t) < 1e-3f || k == 2) {
            ring = p.ringAt(c->t);
            const float horizontal = std::sqrt(c->vel.x * c->vel.x + c->vel.z * c->vel.z);
            const float entry = std::atan2(-c->vel.y, horizontal) * 57.29578f;
            return Miss{Vec2{c->pos.x - ring.x, c->pos.z - ring.z}, c->t, entry};
        }
        t = c->t;
    }
    return std::nullopt;
}
}  // namespace

std::optional<AimResult> solveAim(const AimProblem& p, float x, float y, int iterations) {
    const float h = 2.0f;  // pixels
    for (int it = 0; it < iterations; ++it) {
        auto f = missAt(p, x, y);
        if (!f) {
            y += 40;  // too flat to come down through the ring: aim higher
            continue;
        }
        const float miss = std::sqrt(f->d.x * f->d.x + f->d.y * f->d.y);
        if (miss < 0.01f) return AimResult{x, y, miss, f->t, f->entryDeg};
        auto fx = missAt(p, x + h, y);
        auto fy = missAt(p, x, y + h);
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
    auto f = missAt(p, x, y);
    if (!f) return std::nullopt;
    return AimResult{x, y, std::sqrt(f->d.x * f->d.x + f->d.y * f->d.y), f->t, f->entryDeg};
}

}  // namespace swish
