#include "app/ShotPlanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace swish {

namespace {

// The first downward pass through `planeY` of the samples `at(0..)`, read off the chord between
// the samples on either side; `has(i)` says whether sample i is there, integrating it if it can.
// Once a ball is below the plane and falling and `fallingStays`, it never comes back up through it.
template <class Has, class At>
std::optional<FlightSample> firstDescent(int steps, bool fallingStays, float planeY, Has&& has, At&& at) {
    for (int i = 1; i <= steps; ++i) {
        if (!has(i)) return std::nullopt;
        const FlightSample prev = at(i - 1), s = at(i);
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
        return firstDescent(
            steps_, fallingStaysFalling_, planeY,
            [&](int i) {
                if (size_t(i) == samples_.size()) extend();
                return true;
            },
            [&](int i) { return samples_[size_t(i)]; });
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

// Four floats worked on at once where the processor can; the same IEEE operations on each lane
// as the scalar step, so every launch's samples are the ones a Flight of its own gives.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int32_t __attribute__((vector_size(16)));
constexpr int kWidth = 4;

inline Lanes laneSqrt(Lanes v) {
#if defined(__SSE__)
    return Lanes(_mm_sqrt_ps(__m128(v)));
#elif defined(__wasm_simd128__)
    return Lanes(wasm_f32x4_sqrt(v128_t(v)));
#else
    for (int i = 0; i < kWidth; ++i) v[i] = std::sqrt(v[i]);
    return v;
#endif
}
inline Lanes select(LaneMask m, Lanes yes, Lanes no) { return Lanes((LaneMask(yes) & m) | (LaneMask(no) & ~m)); }
// A comparison's mask as one bit a lane, read in one instruction where there is one (a loop
// over the lanes goes through memory).
inline unsigned laneBits(LaneMask m) {
#if defined(__SSE__)
    return unsigned(_mm_movemask_ps(__m128(m)));
#elif defined(__wasm_simd128__)
    return unsigned(wasm_i32x4_bitmask(v128_t(m)));
#else
    unsigned bits = 0;
    for (int i = 0; i < kWidth; ++i) bits |= unsigned(m[i] != 0) << i;
    return bits;
#endif
}
inline bool anyLane(LaneMask m) { return laneBits(m) != 0; }
constexpr unsigned kAllLanes = (1u << kWidth) - 1;

// Many launches from one point integrated side by side, each step for step the same as a
// Flight of its own. A braked step is a chain of a square root and divisions; side by side,
// the processor runs the launches' chains at once and four to an instruction. Each launch is
// integrated until it falls below `floorY` (no plane asked about is lower) or runs out of time.
class FlightBatch {
    // Groups of four lanes stepped in turn within one step, so the groups' chains overlap too.
    static constexpr int kGroups = 3;
    static constexpr size_t kBlock = size_t(kWidth * kGroups);

public:
    // One step of a block of launches, lane by lane.
    struct Row {
        Lanes px[kGroups], py[kGroups], pz[kGroups], vx[kGroups], vy[kGroups], vz[kGroups];
    };
    // Kept from one batch to the next: a plan's first batch alone has hundreds of kilobytes of
    // rows, which cost more to allocate and clear than to fly. Rows are written before they
    // are read, so a new buffer is left uncleared.
    struct Scratch {
        std::unique_ptr<Row[]> rows;
        size_t capacity = 0;
        std::vector<size_t> counts;
        std::vector<size_t> falling;  // the first sample falling, or the count (only where falling stays falling)
    };

    FlightBatch(const BallModel& m, Vec3 pos, const std::vector<Vec3>& vel, float maxTime, float floorY, Scratch& scratch)
        : step_(m.step),
          steps_(static_cast<int>(maxTime / m.step)),
          stride_(size_t(steps_) + 1),
          fallingStays_(fallingStaysFalling(m)),
          scratch_(scratch) {
        const size_t n = vel.size(), blocks = (n + kBlock - 1) / kBlock;
        if (scratch.capacity < blocks * stride_) {
            scratch.rows.reset(new Row[blocks * stride_]);
            scratch.capacity = blocks * stride_;
        }
        scratch.counts.assign(n, 1);
        scratch.falling.assign(n, 0);
        for (size_t b = 0; b < blocks; ++b) {
            // A block only as wide as its launches: the groups past them would be work for nothing.
            const size_t width = std::min(n - b * kBlock, kBlock);
            switch ((width + kWidth - 1) / kWidth) {
                case 1: integrate<1>(m, pos, vel, b, width, floorY); break;
                case 2: integrate<2>(m, pos, vel, b, width, floorY); break;
                default: integrate<kGroups>(m, pos, vel, b, width, floorY); break;
            }
        }
    }

    size_t samples(size_t lane) const { return scratch_.counts[lane]; }

    FlightSample sample(size_t lane, size_t i) const {
        const Row& r = scratch_.rows[lane / kBlock * stride_ + i];
        const size_t g = lane % kBlock / kWidth, j = lane % kWidth;
        return {static_cast<float>(i) * step_, {r.px[g][j], r.py[g][j], r.pz[g][j]}, {r.vx[g][j], r.vy[g][j], r.vz[g][j]}};
    }

    // The same answer as Flight::descendingCrossing for a plane no lower than `floorY`.
    std::optional<FlightSample> descendingCrossing(size_t lane, float planeY) const {
        const size_t count = scratch_.counts[lane];
        if (!fallingStays_)
            return firstDescent(
                steps_, false, planeY, [&](int i) { return size_t(i) < count; },
                [&](int i) { return sample(lane, size_t(i)); });
        // Rising samples cannot pass down through anything, and once falling the ball only
        // falls: the first sample below the plane is found by halving, and it is the crossing
        // when the one before it is not below too.
        const Row* rows = scratch_.rows.get() + lane / kBlock * stride_;
        const size_t g = lane % kBlock / kWidth, j = lane % kWidth;
        size_t lo = std::max<size_t>(1, scratch_.falling[lane]), hi = count;
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (rows[mid].py[g][j] < planeY) hi = mid;
            else lo = mid + 1;
        }
        if (lo >= count) return std::nullopt;
        const FlightSample prev = sample(lane, lo - 1), s = sample(lane, lo);
        if (!(prev.pos.y >= planeY)) return std::nullopt;
        const float k = (prev.pos.y - planeY) / (prev.pos.y - s.pos.y);
        return FlightSample{prev.t + k * (s.t - prev.t), lerpUnclamped(prev.pos, s.pos, k),
                            lerpUnclamped(prev.vel, s.vel, k)};
    }

private:
    // Four launches' state; which have fallen and stopped, a bit a lane (lanes past the block's
    // launches start with both).
    struct Group {
        Lanes px, py, pz, vx, vy, vz;
        unsigned fell = 0, stopped = 0;
    };
    // The steps at which each lane first fell and stopped, apart from the state so that the
    // state can stay in registers.
    struct Events {
        int fellAt[kWidth] = {}, stoppedAt[kWidth] = {};
    };
    struct Constants {
        Lanes gx, gy, gz, top, mass, dt, topSquared, floor;
    };

    // advanceFlight, lane by lane: gravity, then the brake above its speed, then the move. Then
    // the lanes that have fallen below the floor stop (they go on moving with the others, unread).
    [[gnu::always_inline]] inline void advance(Group& l, Events& e, const Constants& c, Row& r, int g, int step) const {
        // The root and the divisions are most of a step: only when some lane brakes. A square no
        // more than the brake speed's square has a root no more than that speed (the rounded
        // root of a rounded square is the number itself, and roots keep order).
        const Lanes zero{};
        const Lanes q = l.vx * l.vx + l.vy * l.vy + l.vz * l.vz;
        Lanes ax = c.gx, ay = c.gy, az = c.gz;
        if (anyLane(q > c.topSquared)) {
            const Lanes s = laneSqrt(q);
            const LaneMask brake = (s > c.top) & (s > zero);
            if (anyLane(brake)) {
                const Lanes k = -(s - c.top) / c.mass;
                ax = select(brake, c.gx + (l.vx / s) * k, c.gx);
                ay = select(brake, c.gy + (l.vy / s) * k, c.gy);
                az = select(brake, c.gz + (l.vz / s) * k, c.gz);
            }
        }
        l.vx = l.vx + ax * c.dt, l.vy = l.vy + ay * c.dt, l.vz = l.vz + az * c.dt;
        l.px = l.px + l.vx * c.dt, l.py = l.py + l.vy * c.dt, l.pz = l.pz + l.vz * c.dt;
        r.px[g] = l.px, r.py[g] = l.py, r.pz[g] = l.pz, r.vx[g] = l.vx, r.vy[g] = l.vy, r.vz[g] = l.vz;
        if (!fallingStays_) return;
        // A lane's first fall and its stop are rare events: noted lane by lane only then.
        const LaneMask down = l.vy < zero;
        const unsigned fell = laneBits(down) & ~l.fell, stopped = laneBits(down & (l.py < c.floor)) & ~l.stopped;
        if (!(fell | stopped)) return;
        for (int j = 0; j < kWidth; ++j) {
            if (fell >> j & 1) e.fellAt[j] = step;
            if (stopped >> j & 1) e.stoppedAt[j] = step;
        }
        l.fell |= fell, l.stopped |= stopped;
    }

    // The groups are named one by one rather than looped over, so their state stays in registers.
    template <int G>
    void integrate(const BallModel& m, Vec3 pos, const std::vector<Vec3>& vel, size_t block, size_t width, float floorY) {
        static_assert(G >= 1 && G <= 3);
        const size_t first = block * kBlock;
        Row* rows = scratch_.rows.get() + block * stride_;
        auto load = [&](int g) {
            Group to;
            for (int j = 0; j < kWidth; ++j) {
                const size_t k = size_t(g * kWidth + j);
                const Vec3 v = vel[first + std::min(k, width - 1)];
                to.px[j] = pos.x, to.py[j] = pos.y, to.pz[j] = pos.z;
                to.vx[j] = v.x, to.vy[j] = v.y, to.vz[j] = v.z;
                if (k >= width) to.fell |= 1u << j, to.stopped |= 1u << j;
            }
            Row& r = rows[0];
            r.px[g] = to.px, r.py[g] = to.py, r.pz[g] = to.pz, r.vx[g] = to.vx, r.vy[g] = to.vy, r.vz[g] = to.vz;
            return to;
        };
        Group l0 = load(0), l1 = G > 1 ? load(1) : Group{}, l2 = G > 2 ? load(2) : Group{};
        Constants c;
        c.gx = Lanes{} + m.gravity.x, c.gy = Lanes{} + m.gravity.y, c.gz = Lanes{} + m.gravity.z;
        c.top = Lanes{} + m.maxVelocity, c.mass = Lanes{} + m.mass, c.dt = Lanes{} + m.step;
        c.topSquared = Lanes{} + m.maxVelocity * m.maxVelocity;
        c.floor = Lanes{} + floorY;
        Events events[3];
        int last = 0;
        while (last < steps_) {
            Row& r = rows[++last];
            advance(l0, events[0], c, r, 0, last);
            unsigned stopped = l0.stopped;
            if constexpr (G > 1) advance(l1, events[1], c, r, 1, last), stopped &= l1.stopped;
            if constexpr (G > 2) advance(l2, events[2], c, r, 2, last), stopped &= l2.stopped;
            if (stopped == kAllLanes) break;
        }
        const unsigned fell[] = {l0.fell, l1.fell, l2.fell}, stopped[] = {l0.stopped, l1.stopped, l2.stopped};
        for (size_t k = 0; k < width; ++k) {
            const size_t g = k / kWidth, j = k % kWidth;
            const Events& e = events[g];
            // Samples up to and including the one below the floor; the first falling one, or the count.
            const size_t count = stopped[g] >> j & 1 ? size_t(e.stoppedAt[j]) + 1 : size_t(last) + 1;
            scratch_.counts[first + k] = count;
            scratch_.falling[first + k] = fell[g] >> j & 1 ? size_t(e.fellAt[j]) : count;
        }
    }

    float step_;
    int steps_;
    size_t stride_;
    bool fallingStays_;
    Scratch& scratch_;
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
    Vec3 vel;  // at the crossing
    // How steeply the ball comes down: asked only of the flights a search ends on.
    float entryDeg() const {
        const float horizontal = std::sqrt(vel.x * vel.x + vel.z * vel.z);
        return std::atan2(-vel.y, horizontal) * 57.29578f;
    }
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
            return Miss{Vec2{c->pos.x - ring.x, c->pos.z - ring.z}, c->t, c->vel};
        }
        t = c->t;
    }
    return std::nullopt;
}

constexpr float kFlightTime = 4;

// Below every height the ring's path takes between its samples, allowing for the rounding of
// the interpolation.
float belowRing(const RingPath& ring) {
    float lowest = INFINITY;
    for (const Vec3& r : ring.samples) lowest = std::fmin(lowest, r.y);
    return lowest - 0.01f * std::fmax(1.0f, std::fabs(lowest));
}
}  // namespace

RingReach::RingReach(const AimProblem& p) {
    // The farthest an unbraked arc at this speed comes down through a plane `rise` above its
    // start is the envelope's (v / g) * sqrt(v^2 - 2 g rise). The step's unbraked arc lies
    // below the exact one, and the crossing is read off the chords between its samples, which
    // bend down at least as fast. The brake only slows the ball along its path: its ground
    // speed falls, so each step's turn downwards comes in a shorter run over the ground, and
    // the braked chords lie below the unbraked ones launched alike; they come down sooner.
    // That needs a brake that cannot reverse a step's speed (step below the mass).
    g_ = -p.ball.gravity.y;
    const auto& ring = p.ring.samples;
    bounded_ = g_ > 0 && p.ball.gravity.x == 0 && p.ball.gravity.z == 0 && p.ball.step < p.ball.mass &&
               p.ball.maxVelocity >= 0 && !ring.empty();
    if (!bounded_) return;
    // The lowest plane the ring's height takes is the one a descending ball reaches farthest out.
    float lowest = ring[0].y;
    for (const Vec3& r : ring) lowest = std::fmin(lowest, r.y);
    rise_ = lowest - p.spawn.y;
    // The ring's path is read between its samples: the nearest point of each piece.
    nearest_ = INFINITY;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Vec2 a{ring[i].x - p.spawn.x, ring[i].z - p.spawn.z};
        const Vec3& next = ring[std::min(i + 1, ring.size() - 1)];
        const Vec2 ab{next.x - ring[i].x, next.z - ring[i].z};
        const float len2 = ab.x * ab.x + ab.y * ab.y;
        const float k = len2 > 0 ? std::clamp(-(a.x * ab.x + a.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec2 c{a.x + ab.x * k, a.y + ab.y * k};
        nearest_ = std::fmin(nearest_, std::sqrt(c.x * c.x + c.y * c.y));
    }
}

bool RingReach::outOfReach(float speed, float tolerance) const {
    if (!bounded_) return false;
    const float under = speed * speed - 2 * g_ * rise_;
    const float reach = under > 0 ? speed / g_ * std::sqrt(under) : 0.0f;
    // A little room for rounding, which the bound itself does not need.
    constexpr float kRoom = 0.02f;
    return nearest_ - reach > tolerance + kRoom;
}

bool ringOutOfReach(const AimProblem& p, float speed, float tolerance) { return RingReach(p).outOfReach(speed, tolerance); }

std::vector<std::optional<AimResult>> solveAims(const AimProblem& p, const std::vector<AimStart>& starts, int iterations) {
    // Each search is the Newton search below, step for step; they only fly their launches of a
    // step together. A search's step flies the point and the two nudged ones for the slopes
    // (the nudged ones are used only when the point comes down through the ring short of a
    // hit), and its last flies the point alone.
    struct Search {
        float x, y;
        int it = 0;
        bool last = false, done = false;
        size_t lane = 0;
        size_t length = 0;  // samples its point's last flight took
    };
    std::vector<Search> searches;
    searches.reserve(starts.size());
    for (const AimStart& s : starts) searches.push_back({s.x, s.y, 0, iterations <= 0, false, 0});
    std::vector<std::optional<AimResult>> out(starts.size());
    const float floorY = belowRing(p.ring);
    const float h = 2.0f;  // pixels
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static FlightBatch::Scratch scratch;  // the web build's one thread: its linker has no thread-local storage
#else
    thread_local FlightBatch::Scratch scratch;
#endif
    std::vector<Vec3> vel;
    std::vector<size_t> order;
    for (;;) {
        // Flights of a like length share a block, so few lanes idle while the block's longest
        // goes on; where a search's launches fly changes nothing in them.
        order.clear();
        for (size_t k = 0; k < searches.size(); ++k)
            if (!searches[k].done) order.push_back(k);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return searches[a].length > searches[b].length; });
        vel.clear();
        for (size_t k : order) {
            Search& s = searches[k];
            s.lane = vel.size();
            const float speed = starts[k].speed;
            vel.push_back(launchVelocity(p, speed, s.x, s.y));
            if (s.last) continue;
            vel.push_back(launchVelocity(p, speed, s.x + h, s.y));
            vel.push_back(launchVelocity(p, speed, s.x, s.y + h));
        }
        if (vel.empty()) return out;
        const FlightBatch batch(p.ball, p.spawn, vel, kFlightTime, floorY, scratch);
        for (size_t k : order) searches[k].length = batch.samples(searches[k].lane);
        auto missOfLane = [&](size_t lane) {
            return missOf(p, [&](float planeY) { return batch.descendingCrossing(lane, planeY); });
        };
        for (size_t k = 0; k < searches.size(); ++k) {
            Search& s = searches[k];
            if (s.done) continue;
            const auto f = missOfLane(s.lane);
            if (s.last) {
                s.done = true;
                if (f) out[k] = AimResult{s.x, s.y, std::sqrt(f->d.x * f->d.x + f->d.y * f->d.y), f->t, f->entryDeg()};
                continue;
            }
            s.last = ++s.it >= iterations;
            if (!f) {
                s.y += 40;  // too flat to come down through the ring: aim higher
                continue;
            }
            const float miss = std::sqrt(f->d.x * f->d.x + f->d.y * f->d.y);
            if (miss < 0.01f) {
                out[k] = AimResult{s.x, s.y, miss, f->t, f->entryDeg()};
                s.done = true;
                continue;
            }
            const auto fx = missOfLane(s.lane + 1), fy = missOfLane(s.lane + 2);
            if (!fx || !fy) {
                s.y += 20;
                continue;
            }
            // Jacobian of the miss with respect to the screen point, by forward differences.
            const float a = (fx->d.x - f->d.x) / h, b = (fy->d.x - f->d.x) / h;
            const float c = (fx->d.y - f->d.y) / h, d = (fy->d.y - f->d.y) / h;
            const float det = a * d - b * c;
            if (std::fabs(det) < 1e-12f) {
                s.last = true;
                continue;
            }
            float dx = (d * f->d.x - b * f->d.y) / det;
            float dy = (-c * f->d.x + a * f->d.y) / det;
            // Damp big jumps: the map is smooth but far from linear over the whole screen.
            const float lim = 200;
            const float len = std::sqrt(dx * dx + dy * dy);
            if (len > lim) {
                dx *= lim / len;
                dy *= lim / len;
            }
            s.x -= dx;
            s.y -= dy;
        }
    }
}

std::optional<AimResult> solveAim(const AimProblem& p, float speed, float x, float y, int iterations) {
    return solveAims(p, {AimStart{speed, x, y}}, iterations)[0];
}

}  // namespace swish
