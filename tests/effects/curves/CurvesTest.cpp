/*
 * Checks the catalogue of easing curves against equations computed independently in double
 * precision. The preset name drives the checks: equation() splits it into a family and a form and
 * builds the expected value, while the tables of key counts and impact keys are looked up by the
 * same name. The tests go from the catalogue's shape and range, through keys compared digit by
 * digit, to values and tangents recomputed for each key, and end with evaluation outside the keys
 * and independence between reads. A preset added to the catalogue therefore needs an entry in the
 * tables and a name that equation() can split.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "effects/curves/Curves.h"

using namespace swish;

namespace {

// The equations, written here again from their definitions so that a fault in the catalogue's
// own copy shows.
constexpr double kPi = 3.14159265358979323846;
// Four parabolas that meet at height 1. Since n is d squared, the first reaches n / (d * d) = 1 at
// t = 1/d, and the second starts there at 0.25 + 0.75 = 1. Changing n or d alone would open gaps
// at the joins.
double bounceOut(double t) {
    const double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
    if (t < 2.5 / d) return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
    return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
}
// The ends are returned exactly because the formula misses 1: at t = 1 it gives 2^-10 * sin(pi /
// 6) + 1, about 1.00049.
double elasticOut(double t) {
    if (t == 0 || t == 1) return t;
    return std::pow(2, -10 * t) * std::sin((10 * t - 0.75) * 2 * kPi / 3) + 1;
}

// in must be set. A null out means that equation() derives it by reflecting in; Elastic and Bounce
// go the other way and reflect their out to get in.
struct Family {
    double (*in)(double);
    double (*out)(double);
};
const std::map<std::string, Family> kFamilies = {
    {"Quad", {[](double t) { return t * t; }, nullptr}},
    {"Cubic", {[](double t) { return t * t * t; }, nullptr}},
    {"Quart", {[](double t) { return t * t * t * t; }, nullptr}},
    {"Quint", {[](double t) { return t * t * t * t * t; }, nullptr}},
    {"Sine", {[](double t) { return 1 - std::cos(kPi * t / 2); }, [](double t) { return std::sin(kPi * t / 2); }}},
    {"Circ", {[](double t) { return 1 - std::sqrt(1 - t * t); }, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }}},
    {"Expo", {[](double t) { return t == 0 ? 0.0 : std::pow(2, 10 * t - 10); },
              [](double t) { return t == 1 ? 1.0 : 1 - std::pow(2, -10 * t); }}},
    {"Elastic", {[](double t) { return 1 - elasticOut(1 - t); }, elasticOut}},
    {"Bounce", {[](double t) { return 1 - bounceOut(1 - t); }, bounceOut}},
    {"Back", {[](double t) { return 2.70158 * t * t * t - 1.70158 * t * t; }, nullptr}},
};

// "QuadEaseInOut" splits into family "Quad" and form "InOut". A name whose family is not in the
// map makes at() throw, which is why Square has to be skipped by the caller.
double equation(const std::string& preset, double t) {
    if (preset == "Linear") return t;
    if (preset == "Smooth") return equation("QuadEaseInOut", t);
    const size_t at = preset.find("Ease");
    const Family& f = kFamilies.at(preset.substr(0, at));
    const std::string form = preset.substr(at + 4);
    auto in = f.in;
    // Reflection through the centre of the unit square: for Quad, out(0.25) = 1 - 0.75 * 0.75 =
    // 0.4375.
    auto out = [&](double x) { return f.out ? f.out(x) : 1 - in(1 - x); };
    if (form == "In") return in(t);
    if (form == "Out") return out(t);
    // Both halves come from in, the second one reflected: Quad at 0.75 gives 1 - in(0.5) / 2 =
    // 0.875.
    if (form == "InOut") return t < 0.5 ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
    // Each half is a complete curve at half size, joined at 0.5: Quad gives 0.375 at t = 0.25 and
    // 0.625 at t = 0.75. Halving also keeps Back's overshoot, which falls near the middle, inside
    // 0 to 1.
    return t < 0.5 ? out(2 * t) / 2 : 0.5 + in(2 * t - 1) / 2;  // OutIn
}

std::string g7(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    return buf;
}

// SineEaseInOut is left out because its test only asks for a minimum of three keys.
const std::map<std::string, size_t> kKeyCounts = {
    {"Smooth", 15}, {"Square", 3}, {"QuadEaseOut", 11}, {"QuadEaseIn", 11}, {"QuadEaseInOut", 15},
    {"QuadEaseOutIn", 16}, {"ExpoEaseOut", 13}, {"ExpoEaseIn", 13}, {"ExpoEaseInOut", 16}, {"ExpoEaseOutIn", 16},
    {"CubicEaseOut", 13}, {"CubicEaseIn", 13}, {"CubicEaseInOut", 15}, {"CubicEaseOutIn", 16}, {"QuartEaseOut", 13},
    {"QuartEaseIn", 13}, {"QuartEaseInOut", 16}, {"QuartEaseOutIn", 15}, {"QuintEaseOut", 13}, {"QuintEaseIn", 13},
    {"QuintEaseInOut", 16}, {"QuintEaseOutIn", 16}, {"CircEaseOut", 17}, {"CircEaseIn", 17}, {"CircEaseInOut", 16},
    {"CircEaseOutIn", 16}, {"SineEaseOut", 9}, {"SineEaseIn", 9}, {"SineEaseOutIn", 14}, {"ElasticEaseOutIn", 30},
    {"BounceEaseOut", 29}, {"BounceEaseIn", 29}, {"BounceEaseInOut", 38}, {"BounceEaseOutIn", 36},
    {"BackEaseOutIn", 18}, {"Linear", 2}};

// Indices of keys whose two tangents differ, in rising time order. BounceEaseOut's key 24, near
// 2.5 / 2.75, is not listed: its tangents are expected to be equal.
const std::map<std::string, std::vector<size_t>> kImpacts = {
    {"BounceEaseOut", {8, 18}}, {"BounceEaseIn", {4, 10, 20}},
    {"BounceEaseInOut", {6, 13, 24, 31}}, {"BounceEaseOutIn", {5, 12, 23, 30}}};

bool isImpact(const std::string& preset, size_t i) {
    auto it = kImpacts.find(preset);
    return it != kImpacts.end() && std::find(it->second.begin(), it->second.end(), i) != it->second.end();
}

TEST(Curves, CatalogueHoldsThirtySevenPresetsWithTheirKeyCounts) {
    ASSERT_EQ(Curves::all().size(), 37u);
    for (const auto& p : Curves::all()) {
        const AnimationCurve c = p.read();
        if (std::string(p.name) == "SineEaseInOut") {
            EXPECT_GE(c.size(), 3u);
            continue;
        }
        // Stops the test here, since at() on the next line would throw for an unlisted name.
        ASSERT_TRUE(kKeyCounts.count(p.name)) << p.name;
        EXPECT_EQ(c.size(), kKeyCounts.at(p.name)) << p.name;
    }
    EXPECT_EQ(std::string(Curves::all().front().name), "Smooth");
    EXPECT_EQ(std::string(Curves::all().back().name), "Linear");
}

TEST(Curves, EndsAndValueRange) {
    for (const auto& p : Curves::all()) {
        const auto keys = p.read().keys();
        const std::string name = p.name;
        EXPECT_EQ(keys.front().time, 0) << name;
        // In exact arithmetic BackEaseOutIn starts at (1 - (2.70158 - 1.70158)) / 2 = 0. The key
        // holds 2^-53 instead, about 1.110223e-16, the size of a rounding remainder in double.
        EXPECT_EQ(keys.front().value, name == "BackEaseOutIn" ? std::ldexp(1.0f, -53) : 0.0f) << name;
        EXPECT_EQ(keys.back().time, 1) << name;
        EXPECT_EQ(keys.back().value, 1) << name;
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_GE(keys[i].value, 0) << name << " " << i;
            EXPECT_LE(keys[i].value, 1) << name << " " << i;
            // Times must rise strictly, because the secants divide by the difference between
            // neighbours. Key 0 has no predecessor, and i - 1 would wrap around.
            if (i) {
                EXPECT_LT(keys[i - 1].time, keys[i].time) << name << " " << i;
            }
        }
    }
}

TEST(Curves, TellingKeysToTheDigitsGiven) {
    struct Telling {
        AnimationCurve (*read)();
        size_t key;
        const char *time, *value, *in, *out;
    };
    // Expected numbers are text, compared after g7() rounds the key to seven significant digits,
    // so trailing zeros must be left off.
    const Telling cases[] = {
        {Curves::QuadEaseOut, 0, "0", "0", "1.875", "1.875"},
        {Curves::QuadEaseOut, 4, "0.4999971", "0.7499971", "1.000006", "1.000006"},
        {Curves::QuadEaseOut, 6, "0.7499939", "0.937497", "0.5315118", "0.5315118"},
        {Curves::QuadEaseOut, 10, "1", "1", "0.06200821", "0.06200821"},
        {Curves::ExpoEaseIn, 0, "0", "0", "0.02731359", "0.02731359"},
        {Curves::ExpoEaseIn, 1, "0.3129995", "0.008549141", "0.07162966", "0.07162966"},
        {Curves::ExpoEaseIn, 12, "1", "1", "5.76311", "5.76311"},
        {Curves::ElasticEaseOutIn, 0, "0", "0", "13.09082", "13.09082"},
        {Curves::BounceEaseOut, 8, "0.3639989", "0.9990041", "4.770022", "-2.404209"},
        {Curves::BounceEaseOut, 24, "0.9089919", "0.9998639", "0.2635064", "0.2635064"},
        {Curves::BackEaseOutIn, 0, "0", "1.110223e-16", "4.159023", "4.159023"},
    };
    for (const Telling& c : cases) {
        const Keyframe k = c.read().keys().at(c.key);
        EXPECT_EQ(g7(k.time), c.time) << c.key;
        EXPECT_EQ(g7(k.value), c.value) << c.key;
        EXPECT_EQ(g7(k.inTangent), c.in) << c.key;
        EXPECT_EQ(g7(k.outTangent), c.out) << c.key;
    }
}

TEST(Curves, EveryKeyLiesOnItsEquationWithSecantTangents) {
    for (const auto& p : Curves::all()) {
        const std::string name = p.name;
        if (name == "Square") continue;
        const AnimationCurve c = p.read();
        const auto& k = c.keys();
        auto secant = [&](size_t a, size_t b) {
            // Widened to double before subtracting, so that close neighbours lose no further
            // digits and rounding to float happens once.
            return static_cast<float>((double(k[b].value) - k[a].value) / (double(k[b].time) - k[a].time));
        };
        for (size_t i = 0; i < k.size(); ++i) {
            // Evaluated at the key's stored float time, so rounding in the time is not counted as
            // an error in the value.
            const float expected = static_cast<float>(equation(name, k[i].time));
            EXPECT_NEAR(c.evaluate(k[i].time), expected, 1e-7f * std::max(1.0f, std::fabs(expected)))
                << name << " key " << i;
            // End keys have one neighbour and take its secant; inner keys average the two beside
            // them. Impacts keep both apart: averaging 4.770022 and -2.404209 at BounceEaseOut's
            // key 8 would give about 1.18 and lose the corner.
            float in, out;
            if (i == 0) {
                in = out = secant(0, 1);
            } else if (i + 1 == k.size()) {
                in = out = secant(i - 1, i);
            } else if (isImpact(name, i)) {
                in = secant(i - 1, i);
                out = secant(i, i + 1);
            } else {
                in = out = static_cast<float>(
                    ((double(k[i].value) - k[i - 1].value) / (double(k[i].time) - k[i - 1].time) +
                     (double(k[i + 1].value) - k[i].value) / (double(k[i + 1].time) - k[i].time)) / 2);
            }
            // The tolerance is absolute up to a slope of 1 and relative above it: a slope of 13 is
            // allowed about 1.3e-5.
            EXPECT_NEAR(k[i].inTangent, in, 1e-6f * std::max(1.0f, std::fabs(in))) << name << " key " << i;
            EXPECT_NEAR(k[i].outTangent, out, 1e-6f * std::max(1.0f, std::fabs(out))) << name << " key " << i;
        }
    }
}

TEST(Curves, BounceImpactsSitOnTheCornersAndBreakTheSlope) {
    const double d = 2.75;
    const std::map<std::string, std::vector<double>> corners = {
        {"BounceEaseOut", {1 / d, 2 / d}},
        {"BounceEaseIn", {1 - 2.5 / d, 1 - 2 / d, 1 - 1 / d}},
        {"BounceEaseInOut", {(1 - 2 / d) / 2, (1 - 1 / d) / 2, 1 - (1 - 1 / d) / 2, 1 - (1 - 2 / d) / 2}},
        {"BounceEaseOutIn", {0.5 / d, 1 / d, 0.5 + (1 - 1 / d) / 2, 0.5 + (1 - 0.5 / d) / 2}}};
    for (const auto& p : Curves::all()) {
        auto it = kImpacts.find(p.name);
        if (it == kImpacts.end()) continue;
        const AnimationCurve c = p.read();
        // Index j pairs an impact key with a corner, so both lists need the same length and order.
        for (size_t j = 0; j < it->second.size(); ++j) {
            const Keyframe& k = c.keys()[it->second[j]];
            EXPECT_NEAR(k.time, corners.at(p.name)[j], 1e-3) << p.name << " impact " << j;
            EXPECT_NE(k.inTangent, k.outTangent);
            // Slopes on either side of the key, from the curve itself: a corner.
            const float h = 1e-3f;
            const float left = (c.evaluate(k.time) - c.evaluate(k.time - h)) / h;
            const float right = (c.evaluate(k.time + h) - c.evaluate(k.time)) / h;
            // A smooth stretch of a bounce bends by about 0.015 over h; a corner by far more.
            EXPECT_GT(std::fabs(left - right), 0.2f) << p.name << " impact " << j;
        }
    }
}

TEST(Curves, SmoothIsQuadEaseInOut) {
    const AnimationCurve a = Curves::Smooth(), b = Curves::QuadEaseInOut();
    ASSERT_EQ(a.size(), b.size());
    // Runs from -0.01 to 1.01, so the held values beyond both ends are compared too, and exactly.
    for (int i = -10; i <= 1010; ++i) EXPECT_EQ(a.evaluate(i / 1000.0f), b.evaluate(i / 1000.0f));
}

TEST(Curves, LinearAndSquare) {
    const AnimationCurve l = Curves::Linear();
    EXPECT_EQ(l.evaluate(0.25f), 0.25f);
    // Outside its keys the curve holds the end values, although the end tangents are 1.
    EXPECT_EQ(l.evaluate(2), 1);
    EXPECT_EQ(l.evaluate(-1), 0);
    for (const Keyframe& k : l.keys()) {
        EXPECT_EQ(k.inTangent, 1);
        EXPECT_EQ(k.outTangent, 1);
    }
    const AnimationCurve s = Curves::Square();
    EXPECT_EQ(s.evaluate(0.49f), 0);
    // The step belongs to its key: the new value applies at 0.5 itself and holds until the next
    // key.
    EXPECT_EQ(s.evaluate(0.5f), 0.5f);
    EXPECT_EQ(s.evaluate(0.99f), 0.5f);
    EXPECT_EQ(s.evaluate(1), 1);
}

TEST(Curves, EveryReadIsANewCurve) {
    AnimationCurve a = Curves::BounceEaseOut();
    const AnimationCurve b = Curves::BounceEaseOut();
    // A value of 7 lies far outside the preset's 0 to 1 range, so keys shared with b or with the
    // catalogue would show below.
    a.addKey({0.5f, 7, 0, 0});
    EXPECT_EQ(b.size(), 29u);
    EXPECT_EQ(Curves::BounceEaseOut().size(), 29u);
    EXPECT_NE(a.evaluate(0.5f), b.evaluate(0.5f));
}

}  // namespace
