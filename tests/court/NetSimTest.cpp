#include <gtest/gtest.h>

#include "court/NetSim.h"

namespace swish {
namespace {

// A net of the game's size: rim radius about 1, hanging 1.25 units.
Vec3 toWorld(Vec3 p) { return {p.x * 2.1f, p.y * 1.25f + 2.9f, p.z * 2.1f}; }

TEST(NetSim, HangsTaperingFromTheRimAndStaysStillWithNoBall) {
    NetSim net;
    net.step(1.0f / 60, toWorld, {});
    for (int c = 0; c < NetSim::kColumns; ++c) {
        const Vec3 top = net.knot(0, c), bottom = net.knot(NetSim::kRows, c);
        EXPECT_NEAR(std::hypot(top.x, top.z), 1.05f, 1e-4f);
        EXPECT_LT(std::hypot(bottom.x, bottom.z), std::hypot(top.x, top.z));
        EXPECT_NEAR(bottom.y, 2.9f - 1.25f, 1e-4f);
    }
    for (int i = 0; i < 120; ++i) net.step(1.0f / 60, toWorld, {});
    EXPECT_EQ(net.sway(), 0.0f);
}

TEST(NetSim, ABallFallingThroughSwingsTheNetWhichSettlesBack) {
    NetSim net;
    float most = 0;
    // A ball of radius 0.4 dropping through the middle at 5 units per second.
    for (float y = 3.4f; y > 1.0f; y -= 5.0f / 60) {
        net.step(1.0f / 60, toWorld, {{{0.3f, y, 0}, 0.4f, {0, -5, 0}}});
        most = std::max(most, net.sway());
    }
    EXPECT_GT(most, 0.05f) << "the ball passed without touching the net";
    const Vec3 rim = net.knot(0, 3);
    for (int i = 0; i < 60 * 4; ++i) net.step(1.0f / 60, toWorld, {});
    EXPECT_LT(net.sway(), 0.01f) << "the net is still swinging four seconds later";
    EXPECT_EQ(net.knot(0, 3).y, rim.y);  // the rim row is tied to the rim
}

}  // namespace
}  // namespace swish
