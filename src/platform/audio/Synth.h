#pragma once
// A small synthesiser kit for making sound clips in code: oscillators, decays, noise, a
// low-pass, tones with partials, and the finishing touches (normalise, declick). Mono at kRate;
// the same input makes the same samples on every run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace swish::synth {

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.2831853f;

using Samples = std::vector<float>;

inline size_t frames(float seconds) { return static_cast<size_t>(seconds * kRate); }
inline Samples silence(float seconds) { return Samples(frames(seconds), 0.0f); }

// A sine by rotation instead of a sin per sample: (c, s) turns by the step angle each sample.
// Kept in double, the turn stays on the unit circle to far below a float's step over a clip.
struct Oscillator {
    double c = 1, s = 0, dc, ds;
    explicit Oscillator(double hz) : dc(std::cos(kTwoPiD * hz / kRate)), ds(std::sin(kTwoPiD * hz / kRate)) {}
    float next() {  // sin at this sample, then one sample on
        const float v = float(s);
        const double nc = c * dc - s * ds;
        s = s * dc + c * ds;
        c = nc;
        return v;
    }
    static constexpr double kTwoPiD = 6.283185307179586;
};

// exp(-t / tau) sample by sample, by one multiplication each.
struct Decay {
    double v = 1, k;
    explicit Decay(double tau) : k(std::exp(-1.0 / (tau * kRate))) {}
    float next() {
        const float out = float(v);
        v *= k;
        return out;
    }
};

inline float midi(float note) { return 440.0f * std::exp2((note - 69) / 12); }

// White noise from a fixed seed, so every run makes the same clips.
struct Noise {
    uint32_t s;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) / 2147483648.0f - 1.0f;
    }
};

// One-pole low-pass; `coef` for a cut-off frequency.
struct LowPass {
    float y = 0;
    static float coef(float hz) { return 1 - std::exp(-kTwoPi * hz / kRate); }
    float run(float x, float a) { return y += a * (x - y); }
};

// Adds a tone with a soft attack and an exponential tail; partials are (ratio, level) pairs.
// With `wrap` the tail continues at the start of the buffer (for seamless loops).
using Partials = std::vector<std::pair<float, float>>;

// Adds a tone at `start` seconds for `dur` seconds (see Partials).
void tone(Samples& out, float start, float dur, float hz, float level, const Partials& partials,
          float attack = 0.01f, float tail = 0.25f, bool wrap = false);
// Scales the clip so its loudest sample is `peak`.
void normalize(Samples& s, float peak = 0.8f);
// Short fades at both ends so no clip starts or stops with a click.
void declick(Samples& s, float seconds = 0.004f);

}  // namespace swish::synth
