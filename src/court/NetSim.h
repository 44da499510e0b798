#pragma once
// The hoop's net: a tapering lattice of diamonds hanging from the rim, each knot on a damped
// spring to its rest place, pushed by balls that pass through it. Pure math, no GL, so the
// sway can be tested without a window.
//
// Rest shape in the net's own frame: the top row on a circle of radius 0.5 at y = 0 (the rim),
// the bottom row on a narrower circle at y = -1; the object's scale sizes it in the world.
#include <vector>

#include "platform/math/Vec.h"

namespace swish {

struct NetBall {
    Vec3 centre;
    float radius;
    Vec3 velocity;
};

class NetSim {
public:
    static constexpr int kColumns = 14;  // knots around
    static constexpr int kRows = 6;      // rows of knots below the rim row
    static constexpr float kBottomRadius = 0.3f;

    // Knot `col` of row `row` (0 = on the rim) in the unit frame; odd rows sit half a column
    // over, which is what makes the strands cross as diamonds.
    static Vec3 restPoint(int row, int col);

    // `toWorld` maps unit-frame points to the world (the net object's transform).
    template <class ToWorld>
    void step(float dt, const ToWorld& toWorld, const std::vector<NetBall>& balls) {
        resize();
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c < kColumns; ++c) rest_[index(r, c)] = toWorld(restPoint(r, c));
        advance(dt, balls);
    }

    // World position of a knot (its rest place plus the sway), after step().
    Vec3 knot(int row, int col) const;
    // How far the net is from rest: the largest knot offset.
    float sway() const;

private:
    static int index(int row, int col) { return row * kColumns + ((col % kColumns) + kColumns) % kColumns; }
    void resize();
    void advance(float dt, const std::vector<NetBall>& balls);

    std::vector<Vec3> rest_, offset_, velocity_;
};

}  // namespace swish
