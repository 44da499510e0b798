#include "app/ShotPlanner.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace swish {

namespace {

// The first downward pass through `planeY` in `samples[0..count)`, read off the chord between
// the samples on either side. `more(i)` is asked for sample i when it is not there yet and
// answers whether it now is. Once a ball is below the plane and falling and `fallingStays`,
// it never comes back up through it.
template <class More>
std::optional<FlightSample> firstDescent(const FlightSample* const& samples, const size_t& count, int steps,
                                         bool fallingStays, float planeY, More&& more) {
    for (int i = 1; i <= steps; ++i) {
        if (size_t(i) >= count && !more(i)) return std::nullopt;
        const FlightSample& prev = samples[size_t(i - 1)];
        const FlightSample& s = samples[size_t(i)];
        if (s.vel.y < 0 && prev.pos.y >= planeY && s.pos.y < planeY) {
            const float k = (prev.pos.y - planeY) / (prev.pos.y - s.pos.y);
            return FlightSample{prev.t + k * (s.t - prev.t), lerpUnclamped(prev.pos, s.pos, k),
                                lerpUnclamped(prev.vel, s.vel, k)};
        }
        if (fallingStays && s.vel.y < 0 && s.pos.y < planeY) return std::nullopt;
    }
    return std::nullopt;
}

// Falling stays falling when the brake can take less than a step's worth of the speed and
// cannot push upwards harder than gravity pulls: once the ball is below a height and falling,
// it never comes back up through it.
bool fallingStaysFalling(const BallModel& m) { return m.gravity.y < 0 && m.step < m.mass && m.maxVelocity >= 0; }

// One launch, integrated once: the samples are kept and the integration goes on only as far as
// a question about the flight needs, so asking for the crossing of several heights (the ring's
// height at different times) costs one flight.
class Flight {
public:
    Flight(const BallModel& m, Vec3 pos, Vec3 vel, float maxTime, std::vector<FlightSample>& scratch)
        : m_(m), steps_(static_cast<int>(maxTime / m.step)), samples_(scratch) {
        samples_.clear();
        samples_.push_back({0, pos, vel});
        fallingStaysFalling_ = fallingStaysFalling(m);
    }

    std::optional<FlightSample> descendingCrossing(float planeY) {
        const FlightSample* data = samples_.data();
        size_t count = samples_.size();
        return firstDescent(data, count, steps_, fallingStaysFalling_, planeY, [&](int) {
            extend();
            data = samples_.data();
            count = samples_.size();
            return true;
        });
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

// A few launches from one point integrated side by side, step for step the same as a Flight
// each. A braked step is a long chain of a square root and divisions, and the launches do not
// wait on each other, so the processor runs their chains at once. Each is integrated until it
// falls below `floorY` (no plane asked about is lower) or runs out of time.
class FlightBatch {
public:
    static constexpr int kMax = 3;
    using Scratch = std::array<std::vector<FlightSample>, kMax>;

    FlightBatch(const BallModel& m, Vec3 pos, const std::array<Vec3, kMax>& vel, int lanes, float maxTime,
                float floorY, Scratch& scratch)
        : steps_(static_cast<int>(maxTime / m.step)), fallingStays_(fallingStaysFalling(m)) {
        Vec3 p[kMax], v[kMax];
        bool live[kMax] = {};
        int alive = 0;
        for (int l = 0; l < lanes; ++l) {
            auto& buf = scratch[size_t(l)];
            if (buf.size() < size_t(steps_) + 1) buf.resize(size_t(steps_) + 1);
            data_[l] = buf.data();
            data_[l][0] = {0, pos, vel[size_t(l)]};
            count_[l] = 1;
            p[l] = pos;
            v[l] = vel[size_t(l)];
            live[l] = true;
            ++alive;
        }
        for (int i = 1; i <= steps_ && alive > 0; ++i) {
            const float t = static_cast<float>(i) * m.step;
            for (int l = 0; l < lanes; ++l) {
                if (!live[l]) continue;
                advanceFlight(m, p[l], v[l]);
                data_[l][i] = {t, p[l], v[l]};
                count_[l] = size_t(i) + 1;
                if (fallingStays_ && v[l].y < 0 && p[l].y < floorY) {
                    live[l] = false;
                    --alive;
                }
            }
        }
    }

    // The same answer as Flight::descendingCrossing for a plane no lower than `floorY`.
    std::optional<FlightSample> descendingCrossing(int lane, float planeY) const {
        return firstDescent(data_[lane], count_[lane], steps_, fallingStays_, planeY, [](int) { return false; });
    }

private:
    int steps_;
    bool fallingStays_;
    FlightSample* data_[kMax] = {};
    size_t count_[kMax] = {};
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
// down through it; `crossing(planeY)` reads the flight.
template <class Crossing>
std::optional<Miss> missOf(const AimProblem& p, Crossing&& crossing) {
    // The ring height barely moves during a flight; take it at the flight time iteratively.
    float t = 1.0f;
    for (int k = 0; k < 3; ++k) {
        Vec3 ring = p.ring.at(t);
        auto c = crossing(ring.y);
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

constexpr float kFlightTime = 4;

// The misses of releases at `at[0..lanes)`, flown side by side.
std::array<std::optional<Miss>, FlightBatch::kMax> missesAt(const AimProblem& p, float speed,
                                                            const std::array<Vec2, FlightBatch::kMax>& at,
                                                            int lanes, float floorY, FlightBatch::Scratch& scratch) {
    std::array<Vec3, FlightBatch::kMax> vel{};
    for (int l = 0; l < lanes; ++l) vel[size_t(l)] = launchVelocity(p, speed, at[size_t(l)].x, at[size_t(l)].y);
    const FlightBatch batch(p.ball, p.spawn, vel, lanes, kFlightTime, floorY, scratch);
    std::array<std::optional<Miss>, FlightBatch::kMax> out;
    for (int l = 0; l < lanes; ++l)
        out[size_t(l)] = missOf(p, [&](float planeY) { return batch.descendingCrossing(l, planeY); });
    return out;
}

// Below every height the ring's path takes between its samples, allowing for the rounding of
// the interpolation.
float belowRing(const RingPath& ring) {
    float lowest = INFINITY;
    for (const Vec3& r : ring.samples) lowest = std::fmin(lowest, r.y);
    return lowest - 0.01f * std::fmax(1.0f, std::fabs(lowest));
}
}  // namespace

bool ringOutOfReach(const AimProblem& p, float speed, float tolerance) {
    // A ball launched no faster than the brake's speed never goes faster while it is above its
    // start (the step only loses energy), so the brake never acts before it comes down through
    // a plane above it: it flies the unbraked arc. The farthest any such arc comes down through
    // the plane is the envelope's (v / g) * sqrt(v^2 - 2 g rise); the step's arc lies below the
    // exact one, and the crossing is read off a chord below that.
    const float g = -p.ball.gravity.y;
    const auto& ring = p.ring.samples;
    if (!(g > 0) || p.ball.gravity.x != 0 || p.ball.gravity.z != 0 || !(speed <= p.ball.maxVelocity) ||
        ring.empty())
        return false;
    // The lowest plane the ring's height takes is the one a descending ball reaches farthest out.
    float lowest = ring[0].y;
    for (const Vec3& r : ring) lowest = std::fmin(lowest, r.y);
    const float rise = lowest - p.spawn.y;
    if (!(rise > 0)) return false;
    const float under = speed * speed - 2 * g * rise;
    const float reach = under > 0 ? speed / g * std::sqrt(under) : 0.0f;
    // The ring's path is read between its samples: the nearest point of each piece.
    float nearest = INFINITY;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Vec2 a{ring[i].x - p.spawn.x, ring[i].z - p.spawn.z};
        const Vec3& next = ring[std::min(i + 1, ring.size() - 1)];
        const Vec2 ab{next.x - ring[i].x, next.z - ring[i].z};
        const float len2 = ab.x * ab.x + ab.y * ab.y;
        const float k = len2 > 0 ? std::clamp(-(a.x * ab.x + a.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec2 c{a.x + ab.x * k, a.y + ab.y * k};
        nearest = std::fmin(nearest, std::sqrt(c.x * c.x + c.y * c.y));
    }
    // A little room for rounding, which the bound itself does not need.
    constexpr float kRoom = 0.02f;
    return nearest - reach > tolerance + kRoom;
}

std::optional<AimResult> solveAim(const AimProblem& p, float speed, float x, float y, int iterations) {
    FlightBatch::Scratch scratch;
    const float floorY = belowRing(p.ring);
    const float h = 2.0f;  // pixels
    for (int it = 0; it < iterations; ++it) {
        // The point and the two nudged ones for the slopes fly together; the nudged ones are
        // used only when the point itself comes down through the ring short of a hit.
        const auto [f, fx, fy] = missesAt(p, speed, {Vec2{x, y}, Vec2{x + h, y}, Vec2{x, y + h}}, 3, floorY, scratch);
        if (!f) {
            y += 40;  // too flat to come down through the ring: aim higher
            continue;
        }
        const float miss = std::sqrt(f->d.x * f->d.x + f->d.y * f->d.y);
        if (miss < 0.01f) return AimResult{x, y, miss, f->t, f->entryDeg};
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
    const auto f = missesAt(p, speed, {Vec2{x, y}}, 1, floorY, scratch)[0];
    if (!f) return std::nullopt;
    return AimResult{x, y, std::sqrt(f->d.x * f->d.x + f->d.y * f->d.y), f->t, f->entryDeg};
}

}  // namespace swish
