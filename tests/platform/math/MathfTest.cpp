/*
 * Checks clamping, interpolation, angle wrapping and the conversion of floats to text and to
 * doubles. The angle and text checks are table driven: a row becomes one run of the matching
 * TEST_P body. Text conversion has two implementations, so the table pins both to fixed strings,
 * and the last test then compares them with each other over a large generated set of floats. A
 * change to the format must therefore be made in both paths and in the table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/math/Mathf.h"

namespace swish {
namespace {

TEST(Mathf, ClampAndLerpClampTheirFactor) {
    EXPECT_EQ(mathf::clamp(5.0f, 0.0f, 2.0f), 2.0f);
    EXPECT_EQ(mathf::clamp(-1.0f, 0.0f, 2.0f), 0.0f);
    EXPECT_EQ(mathf::clamp(7, 1, 3), 3);
    // A quarter of the way from 2 to 4 is 2.5. Factors of 1.5 and -1 stop at the ends 4 and 2,
    // while the unclamped form runs on to 2 + 1.5 x 2 = 5. These values are exact in binary, so
    // equality needs no tolerance.
    EXPECT_EQ(mathf::lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_EQ(mathf::lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_EQ(mathf::lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_EQ(mathf::lerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_EQ(mathf::lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 2.0f), (Vec3{2, 4, 6}));
    const Color c = mathf::lerp(Color{0, 0, 0, 0}, Color{1, 1, 1, 1}, 0.5f);
    EXPECT_EQ(c, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

struct AngleCase {
    float a, b;
    float delta;      // deltaAngle(a, b)
    // Not wrapped: it is a + delta / 2, so 350 to 10 gives 360 and not 0.
    float halfway;    // lerpAngle(a, b, 0.5)
};

class Angles : public ::testing::TestWithParam<AngleCase> {};

TEST_P(Angles, GoTheShorterWayRound) {
    const AngleCase& c = GetParam();
    EXPECT_NEAR(mathf::deltaAngle(c.a, c.b), c.delta, 1e-4f);
    EXPECT_NEAR(mathf::lerpAngle(c.a, c.b, 0.5f), c.halfway, 1e-4f);
    // A factor of 3 acts as 1, and the end is again a + delta: 350 to 10 ends at 370, not at 10.
    EXPECT_NEAR(mathf::lerpAngle(c.a, c.b, 3.0f), c.a + c.delta, 1e-4f);  // factor clamped
}

// Whole turns drop out before the direction is chosen: -720 to 30 is 750, which leaves 30, and its
// middle is -720 + 15 = -705. From 0 to 181 the short way is 181 - 360 = -179.
INSTANTIATE_TEST_SUITE_P(Cases, Angles,
                         ::testing::Values(AngleCase{10, 30, 20, 20}, AngleCase{30, 10, -20, 20},
                                           AngleCase{350, 10, 20, 360}, AngleCase{10, 350, -20, 0},
                                           AngleCase{0, 180, 180, 90},  // exactly opposite: +180
                                           AngleCase{0, 181, -179, -89.5f}, AngleCase{-720, 30, 30, -705},
                                           AngleCase{0, 540, 180, 90}));

TEST(Mathf, RepeatWrapsIntoZeroToLength) {
    EXPECT_NEAR(mathf::repeat(370, 360), 10, 1e-4f);
    EXPECT_NEAR(mathf::repeat(-10, 360), 350, 1e-4f);
    EXPECT_EQ(mathf::repeat(360, 360), 0);
    EXPECT_NEAR(mathf::repeat(2.5f, 1), 0.5f, 1e-6f);
    // Floats near 360 are about 3e-5 apart, so 360 - 1e-9 cannot be held and the upper bound has
    // to be inclusive here.
    const float r = mathf::repeat(-1e-9f, 360);  // rounds to 360: still inside 0..length
    EXPECT_GE(r, 0.0f);
    EXPECT_LE(r, 360.0f);
}

struct TextCase {
    float v;
    const char* text;
};

class FloatText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FloatText, IsTheGeneralFormWithSevenDigits) {
    EXPECT_EQ(mathf::toString(GetParam().v), GetParam().text);
    EXPECT_EQ(mathf::printf_path::toString(GetParam().v), GetParam().text);
}

// Seven significant digits decide the form: 1234567 still fits, 12345678 rounds to 1.234568E+07,
// and small values switch to an exponent between 0.0001 and 0.00001. The largest float is about
// 3.40282347E+38 and must round once, to 3.402823; rounding its short form 3.4028235 again could
// give 3.402824. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatText,
    ::testing::Values(TextCase{0.5f, "0.5"}, TextCase{3.0f, "3"}, TextCase{-3.0f, "-3"}, TextCase{0.0f, "0"},
                      TextCase{-0.0f, "0"}, TextCase{0.1f, "0.1"}, TextCase{1.0f / 3, "0.3333333"},
                      TextCase{100.0f, "100"}, TextCase{1234567.0f, "1234567"}, TextCase{-9999999.0f, "-9999999"},
                      TextCase{12345678.0f, "1.234568E+07"}, TextCase{10000000.0f, "1E+07"},
                      TextCase{0.0001f, "0.0001"}, TextCase{0.00001f, "1E-05"}, TextCase{1.5e-10f, "1.5E-10"},
                      TextCase{3.4028235e38f, "3.402823E+38"}, TextCase{2.5f, "2.5"}, TextCase{123.456f, "123.456"},
                      TextCase{std::numeric_limits<float>::infinity(), "Infinity"},
                      TextCase{-std::numeric_limits<float>::infinity(), "-Infinity"},
                      TextCase{std::numeric_limits<float>::quiet_NaN(), "NaN"}));

TEST(Mathf, RoundTripDoubleShowsTheFloatsDigitsAndReadsBack) {
    // A plain cast of 0.1f to double gives about 0.10000000149. The expected result is the double
    // nearest to the float's short decimal text instead.
    EXPECT_EQ(mathf::roundTripDouble(0.1f), 0.1);
    EXPECT_EQ(mathf::roundTripDouble(1.0f / 60), 0.016666668);
    // Includes the smallest normal and subnormal floats and the largest finite one. 16777217 has
    // no float of its own, so the literal is already 16777216.
    for (float v : {0.1f, 1.0f / 3, 1.17549435e-38f, 1e-45f, 3.4028235e38f, -123.456f, 16777217.0f, 0.0f})
        EXPECT_EQ(static_cast<float>(mathf::roundTripDouble(v)), v) << v;
    EXPECT_TRUE(std::isinf(mathf::roundTripDouble(std::numeric_limits<float>::infinity())));
}

// The web build formats floats without to_chars; its texts must be the native ones. Powers of
// two (lopsided rounding intervals), their neighbours, subnormals and scattered bit patterns.
TEST(Mathf, PrintfPathGivesTheSameTextsAsToChars) {
    std::vector<float> values;
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);
        values.insert(values.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, std::numeric_limits<float>::infinity()), -p});
    }
    // A fixed seed and unsigned wraparound give the same bit patterns on every run, so a failure
    // can be repeated.
    uint32_t bits = 12345;
    for (int i = 0; i < 20000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float v;
        std::memcpy(&v, &bits, sizeof v);
        // NaN compares unequal even to itself and would fail the equality check below.
        if (std::isfinite(v)) values.push_back(v);
    }
    // The magnitudes the trace writes (positions, times, scales), where the printf path reads
    // its decimals back without strtod: every float from 2^-20 to 2^20 at a stride.
    for (uint32_t b = 0x35800000u; b <= 0x49800000u; b += 977u) {
        float v;
        std::memcpy(&v, &b, sizeof v);
        values.insert(values.end(), {v, -v});
    }
    for (float v : values) {
        // ASSERT stops at the first mismatch rather than printing one for a great many values.
        ASSERT_EQ(mathf::printf_path::roundTripDouble(v), mathf::roundTripDouble(v)) << v;
        ASSERT_EQ(mathf::printf_path::toString(v), mathf::toString(v)) << v;
    }
}

}  // namespace
}  // namespace swish
