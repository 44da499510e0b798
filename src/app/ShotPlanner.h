#pragma once
// Flight prediction and aiming for the built-in player. Pure maths: it integrates the ball the
// way the physics step does (gravity, then the speed brake, semi-implicit Euler at the fixed
// step) and searches the release point on the screen that drops the ball through the ring.
//
// Everything a plan aims at (the camera, the ring's path, the ball) is set up once in an
// AimProblem; the solves read it only, so independent solves may run on several threads.
#include <optional>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace swish {

struct BallModel {
    float mass = 0.6f;
    float maxVelocity = 9;  // the brake acts above this speed
    Vec3 gravity{0, -9.81f, 0};
    float step = 0.02f;
};

// One predicted sample of the ball's centre.
struct FlightSample {
    float t;
    Vec3 pos;
    Vec3 vel;
};

// Integrates from `pos`, `vel` for up to `maxTime` seconds and calls `visit` per step;
// stops early when visit returns false.
template <class Visit>
void predictFlight(const BallModel& m, Vec3 pos, Vec3 vel, float maxTime, Visit&& visit);

// Where the ball centre crosses the height `planeY` going down, and when; nullopt if never.
std::optional<FlightSample> descendingCrossing(const BallModel& m, Vec3 pos, Vec3 vel, float planeY,
                                               float maxTime = 4);

// A camera's screen-to-world map, taken once: the same arithmetic as the camera's own, so the
// aim lands where the shot controller's reading of the same screen point does.
struct ScreenView {
    Vec3 position;
    Quat rotation;
    float tanHalfFov = 0.57735f;  // tan of half the vertical field of view
    Vec2 screen{1280, 720};
    float depth = 12;  // how far in front of the camera the aim point lies
    // World point under screen point (x, y) at the aim depth.
    Vec3 toWorld(float x, float y) const;
};

// The ring's centre sampled every `step` seconds from now (the ring may move).
struct RingPath {
    std::vector<Vec3> samples;  // at least two
    Vec3 at(float t) const;
};

struct AimProblem {
    BallModel ball;
    Vec3 spawn;      // where the ball appears
    Vec3 shotPoint;  // where the aim direction is measured from
    ScreenView view;
    RingPath ring;
};

struct AimResult {
    float x, y;       // screen point to release at
    float miss;       // horizontal distance from the ring centre at the crossing
    float flightTime;
    float entryDeg;   // how steeply the ball comes down through the ring plane
};

// Newton search over the screen point for a shot of `speed`, starting from `guessX`, `guessY`.
std::optional<AimResult> solveAim(const AimProblem& p, float speed, float guessX, float guessY, int iterations = 12);

// Several searches of one problem, each the same as solveAim on its own; they go faster together.
struct AimStart {
    float speed, x, y;
};
std::vector<std::optional<AimResult>> solveAims(const AimProblem& p, const std::vector<AimStart>& starts,
                                                int iterations = 12);

// True when no release at `speed`, in any direction, brings the ball down through the ring's
// plane within `tolerance` of its centre, so a search at that speed would only wander. Bounded
// in closed form; false whenever it cannot tell (a sideways gravity, a brake that could reverse
// a step's speed).
bool ringOutOfReach(const AimProblem& p, float speed, float tolerance);

// ringOutOfReach for many speeds of one problem: what it reads of the ring is taken once.
class RingReach {
public:
    explicit RingReach(const AimProblem& p);
    bool outOfReach(float speed, float tolerance) const;

private:
    float g_ = 0, rise_ = 0, nearest_ = 0;
    bool bounded_ = false;
};

// Speed the shot controller gives for a hold of `elapse` seconds (same float steps).
float shotSpeedForHold(float elapse);

// Launch velocity the shot controller gives for a release at (x, y) at `speed`: it aims at the
// world point under the finger lifted by 100 / speed.
Vec3 launchVelocity(const AimProblem& p, float speed, float x, float y);

// --- implementation ---

// One integration step; the physics step applies gravity, then the brake, then moves.
inline void advanceFlight(const BallModel& m, Vec3& pos, Vec3& vel) {
    Vec3 accel = m.gravity;
    const float s = vel.length();
    if (s > m.maxVelocity && s > 0) accel += (vel / s) * (-(s - m.maxVelocity) / m.mass);
    vel += accel * m.step;
    pos += vel * m.step;
}

template <class Visit>
void predictFlight(const BallModel& m, Vec3 pos, Vec3 vel, float maxTime, Visit&& visit) {
    const int steps = static_cast<int>(maxTime / m.step);
    for (int i = 1; i <= steps; ++i) {
        advanceFlight(m, pos, vel);
        if (!visit(FlightSample{static_cast<float>(i) * m.step, pos, vel})) return;
    }
}

}  // namespace swish
