/*
 * Checks the random generator by drawing many values from fixed seeds, so a failure repeats on
 * every run. Integer ranges are tested for bounds and coverage, floats for bounds and spread, and
 * whole sequences for depending on the seed alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "platform/runtime/Random.h"

namespace swish {
namespace {

struct RangeCase {
    int32_t lo, hi;
};

class RandomRange : public ::testing::TestWithParam<RangeCase> {};

// The upper bound is exclusive and never drawn; small ranges hit every value.
TEST_P(RandomRange, StaysInsideAndCoversSmallRanges) {
    const auto [lo, hi] = GetParam();
    Random r(7);
    std::set<int32_t> seen;
    for (int i = 0; i < 20000; ++i) {
        int32_t v = r.range(lo, hi);
        ASSERT_GE(v, lo);
        ASSERT_LT(v, hi);
        seen.insert(v);
    }
    // Widened to 64 bits because INT_MAX - INT_MIN does not fit in 32. The range -3 to 3, for
    // example, must yield exactly 6 distinct values.
    if (int64_t(hi) - lo <= 16) {
        EXPECT_EQ(int64_t(seen.size()), int64_t(hi) - lo);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomRange,
                         ::testing::Values(RangeCase{0, 1}, RangeCase{0, 2}, RangeCase{0, 6}, RangeCase{-3, 3},
                                           RangeCase{5, 6}, RangeCase{INT_MIN, INT_MAX}, RangeCase{INT_MAX - 2, INT_MAX},
                                           RangeCase{-1000000, 1000000}));

TEST(Random, EmptyRangeGivesTheLowerBound) {
    Random r(3);
    EXPECT_EQ(r.range(4, 4), 4);
    // Reversed bounds count as empty too.
    EXPECT_EQ(r.range(4, 2), 4);
}

TEST(Random, Value01IsInsideTheClosedUnitRangeAndSpreadOverIt) {
    Random r(11);
    // Started at the opposite ends so that the draws pull them apart.
    float lo = 1, hi = 0;
    double sum = 0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_NEAR(sum / n, 0.5, 0.01);
    for (int i = 0; i < 1000; ++i) {
        // Unlike the integer overload, the float one may return its upper bound.
        float v = r.range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
    }
}

TEST(Random, SameSeedSameSequenceOtherSeedOtherSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t x = a.nextU32();
        ASSERT_EQ(x, b.nextU32());
        differs |= x != c.nextU32();
    }
    EXPECT_TRUE(differs);
    // Reseeding after 100 draws must again put both generators in step.
    a.setSeed(5);
    b.setSeed(5);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

}  // namespace
}  // namespace swish
