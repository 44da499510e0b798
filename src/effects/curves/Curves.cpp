/*
 * Turns easing equations into animation curves. Each preset hands an equation and its table of key
 * times to sample, which computes values first and tangents second; curve wraps the keys, and the
 * preset keeps the result in a function static built on its first call. Families are derived from
 * few base forms: outOf, inOut and outIn mirror, halve and join them at compile time. The table
 * behind all names each preset's equation a second time, so a change of equation has to be made in
 * both places.
 */
#include "effects/curves/Curves.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace swish {

namespace {

// --- the equations, t in 0..1; "in" is each family's base form ---------------------------
constexpr double kPi = std::numbers::pi;

double quadIn(double t) { return t * t; }
double cubicIn(double t) { return t * t * t; }
double quartIn(double t) { return t * t * t * t; }
double quintIn(double t) { return t * t * t * t * t; }
// The quarter cosine starts flat at 0 and arrives with slope pi/2; sineOut is its mirror image,
// leaving steeply and ending flat.
double sineIn(double t) { return 1 - std::cos(kPi * t / 2); }
double sineOut(double t) { return std::sin(kPi * t / 2); }
// A t outside 0..1 would put a negative number under the root and give NaN. The clamp makes the
// root 0 instead, so circIn(1.2) is 1.
double circIn(double t) { return 1 - std::sqrt(std::max(0.0, 1 - t * t)); }
double circOut(double t) { return std::sqrt(std::max(0.0, 1 - (t - 1) * (t - 1))); }
// The power alone gives 2^-10, about 0.001, at t = 0, so the start is set to exactly 0. The test
// in expoOut does the same for its end, where the power leaves 0.999.
double expoIn(double t) { return t == 0 ? 0 : std::pow(2.0, 10 * t - 10); }
double expoOut(double t) { return t == 1 ? 1 : 1 - std::pow(2.0, -10 * t); }
// A sine with period 0.3 fades by 2^(-10t) around the target 1. At t = 0.15 the sine is 1 and the
// fade 0.354, so the value overshoots to about 1.354. The end test matters because the formula
// still stands near 1.0005 at t = 1.
double elasticOut(double t) {
    if (t == 0) return 0;
    if (t == 1) return 1;
    return std::pow(2.0, -10 * t) * std::sin((10 * t - 0.75) * 2 * kPi / 3) + 1;
}
double elasticIn(double t) { return 1 - elasticOut(1 - t); }
// Four parabolas that meet at 1/2.75, 2/2.75 and 2.5/2.75, touching 1 at each meeting. Since n is
// d squared, the first one reaches exactly 1 at 1/d. Each later piece moves t to its own centre
// and adds its lowest height: t = 0.5 becomes -0.125/2.75, giving 0.015625 + 0.75 = 0.765625.
double bounceOut(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
    if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}
double bounceIn(double t) { return 1 - bounceOut(1 - t); }
// The two factors differ by 1, so the curve ends at 1 up to rounding. The square term wins early
// on and pulls it below 0, to about -0.1 near t = 0.42.
double backIn(double t) {
    constexpr double c1 = 1.70158, c3 = c1 + 1;
    return c3 * t * t * t - c1 * t * t;
}

// The other forms of a family from its in (and, where the family gives one, its out) form.
template <double (*In)(double)>
double outOf(double t) { return 1 - In(1 - t); }
// The first half plays In at double speed and half height; the second is the same piece turned
// about (0.5, 0.5). With quadIn, t = 0.25 gives 0.125 and t = 0.75 gives 0.875. The halves meet
// only if In ends at 1.
template <double (*In)(double)>
double inOut(double t) { return t < 0.5 ? In(2 * t) / 2 : 1 - In(2 - 2 * t) / 2; }
// The halves swap places: the out form climbs to 0.5, then the in form leaves from there. With
// quadIn, t = 0.25 gives 0.375 and t = 0.75 gives 0.625. Families with their own out equation pass
// it as the second argument; the rest get the mirrored In.
template <double (*In)(double), double (*Out)(double) = outOf<In>>
double outIn(double t) { return t < 0.5 ? Out(2 * t) / 2 : 0.5 + In(2 * t - 1) / 2; }

// --- key times: data of each preset, not a rule ------------------------------------------
constexpr float kQuadEaseOut[] = {0, 0.125f, 0.25f, 0.3749969f, 0.4999971f, 0.6249969f, 0.7499939f, 0.8119919f, 0.875f, 0.9379915f, 1};
constexpr float kQuadEaseIn[] = {0, 0.146f, 0.282f, 0.4035f, 0.5125f, 0.611f, 0.7005f, 0.7835f, 0.86f, 0.9325f, 1};
constexpr float kQuadEaseInOut[] = {0, 0.103f, 0.1935f, 0.271f, 0.338f, 0.3975f, 0.451f, 0.5f, 0.5495f, 0.603f, 0.6625f, 0.7295f, 0.807f, 0.8975f, 1};
constexpr float kQuadEaseOutIn[] = {0, 0.046f, 0.0955f, 0.15f, 0.2105f, 0.2795f, 0.3595f, 0.4515f, 0.549f, 0.641f, 0.721f, 0.79f, 0.8505f, 0.905f, 0.9545f, 1};
constexpr float kExpoEaseOut[] = {0, 0.0215f, 0.0465f, 0.0765f, 0.1135f, 0.1615f, 0.229f, 0.3245f, 0.4485f, 0.5845f, 0.723f, 0.862f, 1};
constexpr float kExpoEaseIn[] = {0, 0.31299952f, 0.48899725f, 0.5804241f, 0.664555f, 0.7356901f, 0.79200536f, 0.8357808f, 0.87089235f, 0.899848f, 0.9240157f, 0.9449914f, 1};
constexpr float kExpoEaseInOut[] = {0, 0.111f, 0.222f, 0.3265f, 0.401f, 0.4435f, 0.4715f, 0.492f, 0.5085f, 0.529f, 0.557f, 0.5995f, 0.674f, 0.7785f, 0.8895f, 1};
constexpr float kExpoEaseOutIn[] = {0, 0.018f, 0.0415f, 0.0755f, 0.1315f, 0.2245f, 0.334f, 0.445f, 0.5555f, 0.6665f, 0.776f, 0.869f, 0.925f, 0.959f, 0.9825f, 1};
constexpr float kCubicEaseOut[] = {0, 0.0425f, 0.0885f, 0.139f, 0.1945f, 0.2575f, 0.329f, 0.4115f, 0.5085f, 0.62f, 0.7435f, 0.8715f, 1};
constexpr float kCubicEaseIn[] = {0, 0.129f, 0.257f, 0.3805f, 0.492f, 0.589f, 0.6715f, 0.743f, 0.806f, 0.8615f, 0.912f, 0.958f, 1};
constexpr float kCubicEaseInOut[] = {0, 0.1105f, 0.215f, 0.301f, 0.367f, 0.4195f, 0.463f, 0.5f, 0.5375f, 0.581f, 0.6335f, 0.6995f, 0.7855f, 0.89f, 1};
constexpr float kCubicEaseOutIn[] = {0, 0.035f, 0.075f, 0.122f, 0.1805f, 0.2545f, 0.3465f, 0.4485f, 0.552f, 0.654f, 0.746f, 0.82f, 0.8785f, 0.9255f, 0.9655f, 1};
constexpr float kQuartEaseOut[] = {0, 0.034f, 0.072f, 0.114f, 0.1625f, 0.2195f, 0.288f, 0.373f, 0.4785f, 0.602f, 0.7335f, 0.867f, 1};
constexpr float kQuartEaseIn[] = {0, 0.1335f, 0.267f, 0.3985f, 0.522f, 0.6275f, 0.7125f, 0.781f, 0.838f, 0.8865f, 0.9285f, 0.9665f, 1};
constexpr float kQuartEaseInOut[] = {0, 0.107f, 0.212f, 0.3045f, 0.371f, 0.419f, 0.4565f, 0.487f, 0.5135f, 0.544f, 0.5815f, 0.6295f, 0.696f, 0.7885f, 0.8935f, 1};
constexpr float kQuartEaseOutIn[] = {0, 0.0305f, 0.067f, 0.1145f, 0.18f, 0.274f, 0.386f, 0.5f, 0.6145f, 0.7265f, 0.8205f, 0.886f, 0.9335f, 0.97f, 1};
constexpr float kQuintEaseOut[] = {0, 0.0285f, 0.0605f, 0.097f, 0.14f, 0.192f, 0.2575f, 0.345f, 0.459f, 0.5905f, 0.727f, 0.8635f, 1};
constexpr float kQuintEaseIn[] = {0, 0.137f, 0.2735f, 0.41f, 0.5415f, 0.6555f, 0.743f, 0.8085f, 0.8605f, 0.9035f, 0.94f, 0.972f, 1};
constexpr float kQuintEaseInOut[] = {0, 0.1095f, 0.2185f, 0.3175f, 0.3855f, 0.4305f, 0.463f, 0.489f, 0.5115f, 0.5375f, 0.57f, 0.615f, 0.683f, 0.782f, 0.891f, 1};
constexpr float kQuintEaseOutIn[] = {0, 0.0235f, 0.0525f, 0.0905f, 0.145f, 0.2295f, 0.336f, 0.4455f, 0.555f, 0.6645f, 0.771f, 0.8555f, 0.91f, 0.948f, 0.977f, 1};
// circOut rises vertically at 0, so the keys crowd there: the first gap is 0.005, the last 0.098.
// The first secant is then steep but finite, about 20.
constexpr float kCircEaseOut[] = {0, 0.005f, 0.0195f, 0.0435f, 0.0765f, 0.1185f, 0.169f, 0.227f, 0.293f, 0.366f, 0.4445f, 0.529f, 0.6175f, 0.71f, 0.805f, 0.902f, 1};
constexpr float kCircEaseIn[] = {0, 0.0985f, 0.1955f, 0.2905f, 0.383f, 0.4715f, 0.556f, 0.6345f, 0.7075f, 0.7735f, 0.8315f, 0.882f, 0.924f, 0.957f, 0.981f, 0.9955f, 1};
// Here the vertical stretch lies in the middle, where the two halves meet, so the closest keys are
// 0.4975 and 0.503, one on each side of 0.5.
constexpr float kCircEaseInOut[] = {0, 0.104f, 0.2035f, 0.294f, 0.372f, 0.4335f, 0.476f, 0.4975f, 0.503f, 0.5245f, 0.567f, 0.6285f, 0.7065f, 0.797f, 0.8965f, 1};
constexpr float kCircEaseOutIn[] = {0, 0.011f, 0.0435f, 0.0955f, 0.1655f, 0.2505f, 0.3455f, 0.448f, 0.5525f, 0.655f, 0.75f, 0.835f, 0.905f, 0.957f, 0.9895f, 1};
constexpr float kSineEaseOut[] = {0, 0.099f, 0.199f, 0.303f, 0.413f, 0.5325f, 0.667f, 0.8225f, 1};
constexpr float kSineEaseIn[] = {0, 0.178f, 0.3335f, 0.468f, 0.5875f, 0.6975f, 0.8015f, 0.9015f, 1};
constexpr float kSineEaseInOut[] = {0, 0.137f, 0.2465f, 0.338f, 0.421f, 0.5005f, 0.5795f, 0.6625f, 0.754f, 0.8635f, 1};
constexpr float kSineEaseOutIn[] = {0, 0.061f, 0.1235f, 0.1895f, 0.2615f, 0.345f, 0.4445f, 0.556f, 0.6555f, 0.739f, 0.811f, 0.877f, 0.9395f, 1};
// Swings are widest at the start of elasticOut and at the end of elasticIn, which are the outer
// ends of this curve. Keys there are often less than 0.01 apart, against about 0.085 in the
// middle.
constexpr float kElasticEaseOutIn[] = {0, 0.026934974f, 0.0332599f, 0.03958482f, 0.048342403f, 0.07023637f, 0.09261686f, 0.10867244f, 0.1349452f, 0.18505804f, 0.25365913f, 0.3353966f, 0.42053977f, 0.50568295f, 0.5913127f, 0.67645586f, 0.7562472f, 0.82095605f, 0.87204194f, 0.8939359f, 0.9099915f, 0.93821037f, 0.9537794f, 0.96156394f, 0.9683754f, 0.9742138f, 0.9795656f, 0.985404f, 0.99172896f, 1};
// The position of a time matters in the bounce tables, because the presets name their impact keys
// by index. Adding or removing an entry before an impact shifts it, and the list passed to curve
// must shift too.
constexpr float kBounceEaseOut[] = {0, 0.0769641f, 0.12669267f, 0.16463272f, 0.19620426f, 0.2237108f, 0.24850734f, 0.27100036f, 0.3639989f, 0.4089983f, 0.43700647f, 0.4713801f, 0.51737076f, 0.5743419f, 0.62033254f, 0.65454704f, 0.68239605f, 0.70626664f, 0.72727275f, 0.7458659f, 0.76740456f, 0.79287046f, 0.82171136f, 0.85f, 0.9089919f, 0.94643724f, 0.9653716f, 0.9835026f, 1};
constexpr float kBounceEaseIn[] = {0, 0.021590909f, 0.0455f, 0.06936364f, 0.09090909f, 0.11545455f, 0.14545454f, 0.18181819f, 0.21827273f, 0.24827273f, 0.27272728f, 0.29618183f, 0.3230909f, 0.35527274f, 0.39672726f, 0.45472726f, 0.51254547f, 0.554f, 0.5861818f, 0.61309093f, 0.6363636f, 0.6618182f, 0.6890909f, 0.71909094f, 0.7521818f, 0.7901818f, 0.836f, 0.89654547f, 1};
constexpr float kBounceEaseInOut[] = {0, 0.025568182f, 0.048886362f, 0.06825f, 0.09375f, 0.11815909f, 0.13636364f, 0.15363637f, 0.17509091f, 0.20563637f, 0.249f, 0.27954546f, 0.301f, 0.3181818f, 0.3370909f, 0.3581818f, 0.38272727f, 0.41345453f, 0.45909092f, 0.5410909f, 0.58672726f, 0.6174545f, 0.642f, 0.6630909f, 0.6818182f, 0.6990909f, 0.7205455f, 0.7510909f, 0.7944546f, 0.825f, 0.84645456f, 0.8636364f, 0.8819091f, 0.9063182f, 0.9318182f, 0.9511818f, 0.9745f, 1};
constexpr float kBounceEaseOutIn[] = {0, 0.07127273f, 0.109f, 0.13745454f, 0.16109091f, 0.18181819f, 0.19909091f, 0.22054546f, 0.2510909f, 0.29445454f, 0.325f, 0.34645453f, 0.36363637f, 0.41113636f, 0.45772728f, 0.5125f, 0.5615909f, 0.6152273f, 0.6465909f, 0.67227274f, 0.7122727f, 0.76431817f, 0.79568183f, 0.8181818f, 0.82836366f, 0.8390909f, 0.8505909f, 0.863f, 0.8765909f, 0.89172727f, 0.90909094f, 0.9208182f, 0.9342273f, 0.95031816f, 0.97104543f, 1};
constexpr float kBackEaseOutIn[] = {0, 0.043999996f, 0.072202f, 0.106617995f, 0.151072f, 0.215602f, 0.308334f, 0.402022f, 0.49666598f, 0.591788f, 0.684998f, 0.778686f, 0.845606f, 0.891494f, 0.92591f, 0.95459f, 0.978968f, 1};

// Needs at least two times in strictly rising order: an end key reads its neighbour, and equal
// times would divide by zero. The impacts are key indices counted from 0.
std::vector<Keyframe> sample(double (*f)(double), std::span<const float> times,
                             std::initializer_list<size_t> impacts = {}) {
    const size_t n = times.size();
    // All values are filled in before any tangent, since the tangent of a key depends on the value
    // of the key after it.
    std::vector<Keyframe> keys(n);
    for (size_t i = 0; i < n; ++i) {
        keys[i].time = times[i];
        keys[i].value = static_cast<float>(f(times[i]));
    }
    // Slopes come from the stored float values, not from the equation again, so they fit the keys
    // as kept. Widening to double before subtracting keeps digits when neighbours lie close
    // together.
    auto secant = [&](size_t a, size_t b) {
        return (double(keys[b].value) - keys[a].value) / (double(keys[b].time) - keys[a].time);
    };
    for (size_t i = 0; i < n; ++i) {
        double in, out;
        if (i == 0) {
            in = out = secant(0, 1);
        } else if (i == n - 1) {
            in = out = secant(i - 1, i);
        } else {
            in = secant(i - 1, i);
            // For key 1 of kQuadEaseIn the secants are 0.146 and about 0.428, so both tangents
            // become about 0.287. The mean is plain: the lengths of the two gaps do not weigh in.
            out = secant(i, i + 1);
            bool broken = false;
            // Only inner keys reach this test, so listing the first or last index as an impact has
            // no effect. Averaging at an impact would round off the sharp turn of the bounce.
            for (size_t k : impacts) broken |= k == i;
            if (!broken) in = out = (in + out) / 2;
        }
        keys[i].inTangent = static_cast<float>(in);
        keys[i].outTangent = static_cast<float>(out);
    }
    return keys;
}

// Without a list of impacts every inner key gets one shared tangent, which suits the presets whose
// equations have no corners to keep.
AnimationCurve curve(double (*f)(double), std::span<const float> times, std::initializer_list<size_t> impacts = {}) {
    return AnimationCurve(sample(f, times, impacts));
}

// The equation for Linear's row in the catalogue; the keys of that preset are written by hand and
// not sampled from it.
double identity(double t) { return t; }

}  // namespace

// Keeps no keys of its own: a change to QuadEaseInOut or its times changes this preset as well.
AnimationCurve Curves::Smooth() { return QuadEaseInOut(); }

AnimationCurve Curves::Square() {
    // Both segments touch the middle key, so its infinite in- and out-tangent turn both into
    // holds. Finite tangents would make the curve slope from 0 through 0.5 to 1.
    constexpr float inf = std::numeric_limits<float>::infinity();
    static const AnimationCurve c({{0, 0, 0, 0}, {0.5f, 0.5f, inf, inf}, {1, 1, 0, 0}});
    return c;
}

AnimationCurve Curves::QuadEaseOut() {
    // The language initialises a function static once, even if several threads make the first call
    // together. The same holds for the other presets that keep one.
    static const AnimationCurve c = curve(outOf<quadIn>, kQuadEaseOut);
    return c;
}
AnimationCurve Curves::QuadEaseIn() {
    static const AnimationCurve c = curve(quadIn, kQuadEaseIn);
    return c;
}
AnimationCurve Curves::QuadEaseInOut() {
    static const AnimationCurve c = curve(inOut<quadIn>, kQuadEaseInOut);
    return c;
}
AnimationCurve Curves::QuadEaseOutIn() {
    static const AnimationCurve c = curve(outIn<quadIn>, kQuadEaseOutIn);
    return c;
}
AnimationCurve Curves::ExpoEaseOut() {
    // Mathematically the same as outOf<expoIn>, but the direct form has its own exact end at t =
    // 1.
    static const AnimationCurve c = curve(expoOut, kExpoEaseOut);
    return c;
}
AnimationCurve Curves::ExpoEaseIn() {
    static const AnimationCurve c = curve(expoIn, kExpoEaseIn);
    return c;
}
AnimationCurve Curves::ExpoEaseInOut() {
    static const AnimationCurve c = curve(inOut<expoIn>, kExpoEaseInOut);
    return c;
}
AnimationCurve Curves::ExpoEaseOutIn() {
    // The explicit second argument makes the first half use expoOut in place of the mirrored
    // expoIn.
    static const AnimationCurve c = curve(outIn<expoIn, expoOut>, kExpoEaseOutIn);
    return c;
}
AnimationCurve Curves::CubicEaseOut() {
    static const AnimationCurve c = curve(outOf<cubicIn>, kCubicEaseOut);
    return c;
}
AnimationCurve Curves::CubicEaseIn() {
    static const AnimationCurve c = curve(cubicIn, kCubicEaseIn);
    return c;
}
AnimationCurve Curves::CubicEaseInOut() {
    static const AnimationCurve c = curve(inOut<cubicIn>, kCubicEaseInOut);
    return c;
}
AnimationCurve Curves::CubicEaseOutIn() {
    static const AnimationCurve c = curve(outIn<cubicIn>, kCubicEaseOutIn);
    return c;
}
AnimationCurve Curves::QuartEaseOut() {
    static const AnimationCurve c = curve(outOf<quartIn>, kQuartEaseOut);
    return c;
}
AnimationCurve Curves::QuartEaseIn() {
    static const AnimationCurve c = curve(quartIn, kQuartEaseIn);
    return c;
}
AnimationCurve Curves::QuartEaseInOut() {
    static const AnimationCurve c = curve(inOut<quartIn>, kQuartEaseInOut);
    return c;
}
AnimationCurve Curves::QuartEaseOutIn() {
    static const AnimationCurve c = curve(outIn<quartIn>, kQuartEaseOutIn);
    return c;
}
AnimationCurve Curves::QuintEaseOut() {
    static const AnimationCurve c = curve(outOf<quintIn>, kQuintEaseOut);
    return c;
}
AnimationCurve Curves::QuintEaseIn() {
    static const AnimationCurve c = curve(quintIn, kQuintEaseIn);
    return c;
}
AnimationCurve Curves::QuintEaseInOut() {
    static const AnimationCurve c = curve(inOut<quintIn>, kQuintEaseInOut);
    return c;
}
AnimationCurve Curves::QuintEaseOutIn() {
    static const AnimationCurve c = curve(outIn<quintIn>, kQuintEaseOutIn);
    return c;
}
AnimationCurve Curves::CircEaseOut() {
    static const AnimationCurve c = curve(circOut, kCircEaseOut);
    return c;
}
AnimationCurve Curves::CircEaseIn() {
    static const AnimationCurve c = curve(circIn, kCircEaseIn);
    return c;
}
AnimationCurve Curves::CircEaseInOut() {
    // One base form is enough here, as inOut builds its second half by mirroring circIn and never
    // needs circOut.
    static const AnimationCurve c = curve(inOut<circIn>, kCircEaseInOut);
    return c;
}
AnimationCurve Curves::CircEaseOutIn() {
    static const AnimationCurve c = curve(outIn<circIn, circOut>, kCircEaseOutIn);
    return c;
}
AnimationCurve Curves::SineEaseOut() {
    static const AnimationCurve c = curve(sineOut, kSineEaseOut);
    return c;
}
AnimationCurve Curves::SineEaseIn() {
    static const AnimationCurve c = curve(sineIn, kSineEaseIn);
    return c;
}
AnimationCurve Curves::SineEaseInOut() {
    static const AnimationCurve c = curve(inOut<sineIn>, kSineEaseInOut);
    return c;
}
AnimationCurve Curves::SineEaseOutIn() {
    static const AnimationCurve c = curve(outIn<sineIn, sineOut>, kSineEaseOutIn);
    return c;
}
AnimationCurve Curves::ElasticEaseOutIn() {
    // The curve passes its own midpoint twice: it swings up to about 0.69 near t = 0.07 and down
    // to about 0.31 near t = 0.93.
    static const AnimationCurve c = curve(outIn<elasticIn, elasticOut>, kElasticEaseOutIn);
    return c;
}
AnimationCurve Curves::BounceEaseOut() {
    // Keys 8 and 18 lie at about 0.364 and 0.727, the first two meetings of the parabolas in
    // bounceOut.
    static const AnimationCurve c = curve(bounceOut, kBounceEaseOut, {8, 18});
    return c;
}
AnimationCurve Curves::BounceEaseIn() {
    // Keys 4, 10 and 20 lie at about 0.091, 0.273 and 0.636, which are the meetings in bounceOut
    // subtracted from 1.
    static const AnimationCurve c = curve(bounceIn, kBounceEaseIn, {4, 10, 20});
    return c;
}
AnimationCurve Curves::BounceEaseInOut() {
    // Keys 6 and 13, near 0.136 and 0.318, are corners of bounceIn at half time; 24 and 31 are
    // their mirror images about 0.5.
    static const AnimationCurve c = curve(inOut<bounceIn>, kBounceEaseInOut, {6, 13, 24, 31});
    return c;
}
AnimationCurve Curves::BounceEaseOutIn() {
    // Keys 5 and 12, near 0.182 and 0.364, are corners of bounceOut at half time. Key 23, near
    // 0.818, is where 2t - 1 meets the bounceIn corner at 0.636.
    static const AnimationCurve c = curve(outIn<bounceIn, bounceOut>, kBounceEaseOutIn, {5, 12, 23, 30});
    return c;
}
AnimationCurve Curves::BackEaseOutIn() {
    // The overshoot is halved with the rest: about 0.55 near t = 0.29, then a dip to about 0.45
    // near t = 0.71.
    static const AnimationCurve c = curve(outIn<backIn>, kBackEaseOutIn);
    return c;
}
AnimationCurve Curves::Linear() {
    // Slope 1 at both ends matches the line between the two keys, so the segment stays straight.
    static const AnimationCurve c({{0, 0, 1, 1}, {1, 1, 1, 1}});
    return c;
}

std::span<const Curves::Preset> Curves::all() {
    // The rows hold function pointers, so listing the catalogue builds no curve; that happens when
    // a row's read is called. The array is static, which keeps the returned span valid after the
    // call.
    static constexpr Preset kAll[] = {
        {"Smooth", Smooth, inOut<quadIn>},
        {"Square", Square, nullptr},
        {"QuadEaseOut", QuadEaseOut, outOf<quadIn>},
        {"QuadEaseIn", QuadEaseIn, quadIn},
        {"QuadEaseInOut", QuadEaseInOut, inOut<quadIn>},
        {"QuadEaseOutIn", QuadEaseOutIn, outIn<quadIn>},
        {"ExpoEaseOut", ExpoEaseOut, expoOut},
        {"ExpoEaseIn", ExpoEaseIn, expoIn},
        {"ExpoEaseInOut", ExpoEaseInOut, inOut<expoIn>},
        {"ExpoEaseOutIn", ExpoEaseOutIn, outIn<expoIn, expoOut>},
        {"CubicEaseOut", CubicEaseOut, outOf<cubicIn>},
        {"CubicEaseIn", CubicEaseIn, cubicIn},
        {"CubicEaseInOut", CubicEaseInOut, inOut<cubicIn>},
        {"CubicEaseOutIn", CubicEaseOutIn, outIn<cubicIn>},
        {"QuartEaseOut", QuartEaseOut, outOf<quartIn>},
        {"QuartEaseIn", QuartEaseIn, quartIn},
        {"QuartEaseInOut", QuartEaseInOut, inOut<quartIn>},
        {"QuartEaseOutIn", QuartEaseOutIn, outIn<quartIn>},
        {"QuintEaseOut", QuintEaseOut, outOf<quintIn>},
        {"QuintEaseIn", QuintEaseIn, quintIn},
        {"QuintEaseInOut", QuintEaseInOut, inOut<quintIn>},
        {"QuintEaseOutIn", QuintEaseOutIn, outIn<quintIn>},
        {"CircEaseOut", CircEaseOut, circOut},
        {"CircEaseIn", CircEaseIn, circIn},
        {"CircEaseInOut", CircEaseInOut, inOut<circIn>},
        {"CircEaseOutIn", CircEaseOutIn, outIn<circIn, circOut>},
        {"SineEaseOut", SineEaseOut, sineOut},
        {"SineEaseIn", SineEaseIn, sineIn},
        {"SineEaseInOut", SineEaseInOut, inOut<sineIn>},
        {"SineEaseOutIn", SineEaseOutIn, outIn<sineIn, sineOut>},
        {"ElasticEaseOutIn", ElasticEaseOutIn, outIn<elasticIn, elasticOut>},
        {"BounceEaseOut", BounceEaseOut, bounceOut},
        {"BounceEaseIn", BounceEaseIn, bounceIn},
        {"BounceEaseInOut", BounceEaseInOut, inOut<bounceIn>},
        {"BounceEaseOutIn", BounceEaseOutIn, outIn<bounceIn, bounceOut>},
        {"BackEaseOutIn", BackEaseOutIn, outIn<backIn>},
        {"Linear", Linear, identity},
    };
    return kAll;
}

}  // namespace swish
