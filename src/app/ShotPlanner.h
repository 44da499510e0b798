#pragma once
// Flight prediction and aiming for the built-in player. Pure maths: it integrates the ball the
// way the physics step does (gravity, then the speed brake, semi-implicit Euler at the fixed
// step) and searches the release point on the screen that drops the ball through the ring.
#include <functional>
#include <optional>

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
void predictFlight(const BallModel& m, Vec3 pos, Vec3 vel, float maxTime,
                   const std::function<bool(const FlightSample&)>& visit);

// Where the ball centre crosses the height `planeY` going down, and when; nullopt if never.
std::optional<FlightSample> descendingCrossing(const BallModel& m, Vec3 pos, Vec3 vel, float planeY,
                                               float maxTime = 4);

struct AimProblem {
    BallModel ball;
    Vec3 spawn;      // where the ball appears
    Vec3 shotPoint;  // where the aim direction is measured from
    float speed;     // launch speed
    float lift;      // upward lift of the aim point
    // World point under screen point (x, y) at the aim depth.
    std::function<Vec3(float, float)> screenToWorld;
    // Ring centre at flight time t (the ring may move).
    std::function<Vec3(float)> ringAt;
};

struct AimResult {
    float x, y;       // screen point to release at
    float miss;       // horizontal distance from the ring centre at the crossing
    float flightTime;
    float entryDeg;   // how steeply the ball comes down through the ring plane
};

// Newton search over the screen point, starting from `guessX`, `guessY`.
std::optional<AimResult> solveAim(const AimProblem& p, float guessX, float guessY, int iterations = 12);

// Speed the shot controller gives for a hold of `elapse` seconds (same float steps).
float shotSpeedForHold(float elapse);

// Launch velocity the shot controller gives for a release at (x, y).
Vec3 launchVelocity(const AimProblem& p, float x, float y);

}  // namespace swish
