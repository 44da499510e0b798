#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/curves/AnimationCurve.h"

namespace swish {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct EvalCase {
    const char* name;
    std::vector<Keyframe> keys;
    std::vector<std::pair<float, float>> points;  // t -> expected value
};

class CurveEval : public ::testing::TestWithParam<EvalCase> {};

TEST_P(CurveEval, MatchesHandComputedValues) {
    const EvalCase& c = GetParam();
    const AnimationCurve curve(c.keys);
    for (auto [t, want] : c.points) EXPECT_NEAR(curve.evaluate(t), want, 1e-5f) << c.name << " at t=" << t;
}

// The segment a caller carries from one evaluation to the next is only a first guess:
// wherever it points and whichever way the times go, the value is the plain evaluation's, to
// the bit.
TEST_P(CurveEval, ACarriedSegmentChangesNoValue) {
    const EvalCase& c = GetParam();
    const AnimationCurve curve(c.keys);
    for (size_t first : {size_t{0}, size_t{1}, size_t{1000}}) {
        size_t segment = first;
        for (int pass = 0; pass < 2; ++pass)  // forward, then backward
            for (size_t i = 0; i < c.points.size(); ++i) {
                const float t = c.points[pass == 0 ? i : c.points.size() - 1 - i].first;
                EXPECT_EQ(std::bit_cast<uint32_t>(curve.evaluate(t, segment)), std::bit_cast<uint32_t>(curve.evaluate(t)))
                    << c.name << " at t=" << t << " from segment " << first;
            }
    }
}

// Hermite basis at s: h00 = 2s^3-3s^2+1, h10 = s^3-2s^2+s, h01 = -2s^3+3s^2, h11 = s^3-s^2.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveEval,
    ::testing::Values(
        EvalCase{"NoKeys", {}, {{-1, 0}, {0, 0}, {5, 0}}},
        EvalCase{"OneKey", {{0.5f, 7, 3, -3}}, {{-10, 7}, {0.5f, 7}, {10, 7}}},
        // flat tangents: smoothstep, 3s^2 - 2s^3
        EvalCase{"FlatEase", {{0, 0, 0, 0}, {1, 1, 0, 0}}, {{0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}}},
        // a segment of length 2: tangents count double (0.25 + 0.25; without the length 0.25)
        EvalCase{"TangentsScaledByLength", {{0, 0, 0, 1}, {2, 0, -1, 0}}, {{1, 0.5f}, {0.5f, 0.375f}, {1.5f, 0.375f}}},
        // tangents equal to the slope reproduce the straight line, away from t = 0
        EvalCase{"Line", {{1, 2, 2, 2}, {3, 6, 2, 2}}, {{1.5f, 3}, {2, 4}, {2.9f, 5.8f}}},
        // ends hold; exactly at a key its value
        EvalCase{"ClampedEnds", {{1, 2, 5, 5}, {3, 6, 5, 5}}, {{0, 2}, {-100, 2}, {1, 2}, {3, 6}, {4, 6}, {1e9f, 6}}},
        // infinite out-tangent of the first key, or in-tangent of the second, holds the first
        // value until the second key; the next segment is ordinary
        EvalCase{"StepOut",
                 {{0, 0, 0, kInf}, {1, 1, 0, 0}, {2, 0, 0, 0}},
                 {{0.01f, 0}, {0.5f, 0}, {0.999f, 0}, {1, 1}, {1.5f, 0.5f}}},
        EvalCase{"StepIn", {{0, 3, 0, 0}, {1, 1, -kInf, 0}}, {{0.5f, 3}, {0.9999f, 3}, {1, 1}, {2, 1}}},
        // keys given out of order are sorted; a key in the middle splits the curve
        EvalCase{"Unsorted",
                 {{1, 1, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.8f, 0, 0}},
                 {{0.25f, 0.4f}, {0.5f, 0.8f}, {0.75f, 0.9f}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(AnimationCurve, NanTimeGivesNan) {
    const AnimationCurve c{{0, 0, 0, 0}, {1, 1, 0, 0}};
    EXPECT_TRUE(std::isnan(c.evaluate(std::numeric_limits<float>::quiet_NaN())));
    size_t segment = 0;
    EXPECT_TRUE(std::isnan(c.evaluate(std::numeric_limits<float>::quiet_NaN(), segment)));
}

TEST(AnimationCurve, AddKeyKeepsTimeOrder) {
    AnimationCurve c{{0, 0, 0, 0}, {1, 1, 0, 0}};
    EXPECT_EQ(c.addKey({0.5f, 2, 0, 0}), 1u);
    EXPECT_EQ(c.addKey({2, 5, 0, 0}), 3u);
    EXPECT_EQ(c.addKey({-1, 5, 0, 0}), 0u);
    ASSERT_EQ(c.size(), 5u);
    for (size_t i = 1; i < c.size(); ++i) EXPECT_LT(c.keys()[i - 1].time, c.keys()[i].time);
    EXPECT_FLOAT_EQ(c.evaluate(0.5f), 2);
    EXPECT_FLOAT_EQ(c.evaluate(3), 5);
}

}  // namespace
}  // namespace swish
