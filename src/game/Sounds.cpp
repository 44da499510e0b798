#include "game/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"

namespace swish {

namespace {

using namespace synth;

// A soft swish: a burst of noise, band-limited, whose brightness falls as it fades.
Samples net() {
    Samples s = silence(0.45f);
    Noise rng{0x2545F491u};
    LowPass lo, hi;
    const float hiA = LowPass::coef(700);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float cutoff = 1800 + 4200 * std::exp(-t / 0.12f);
        const float x = lo.run(rng.next(), LowPass::coef(cutoff));
        const float band = x - hi.run(x, hiA);
        const float env = (t < 0.03f ? t / 0.03f : std::exp(-(t - 0.03f) / 0.09f));
        s[i] = band * env;
    }
    // The loudest effect of the game: a goal is what the player plays for.
    normalize(s, 0.95f);
    declick(s);
    return s;
}

// A low thump: a sine that drops in pitch, with a dull click on top.
Samples bounce() {
    Samples s = silence(0.3f);
    Noise rng{0x9E3779B9u};
    LowPass click;
    const float clickA = LowPass::coef(900);
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float hz = 52 + 110 * std::exp(-t / 0.025f);
        phase += kTwoPi * hz / kRate;
        const float body = std::sin(phase) * std::exp(-t / 0.07f);
        const float hit = click.run(rng.next(), clickA) * std::exp(-t / 0.006f);
        s[i] = body + 0.8f * hit;
    }
    // Under the goal: the floor is heard on every shot, the goal only on the good ones.
    normalize(s, 0.5f);
    declick(s, 0.002f);
    return s;
}

// A metallic clang: inharmonic partials of a struck metal ring, the high ones dying first.
Samples rim() {
    Samples s = silence(0.8f);
    struct Partial {
        float ratio, level, decay;
    };
    constexpr Partial partials[] = {{1.0f, 1.0f, 0.32f}, {2.32f, 0.55f, 0.2f}, {4.25f, 0.4f, 0.12f},
                                    {6.63f, 0.25f, 0.07f}, {9.38f, 0.15f, 0.04f}};
    constexpr float base = 610;
    Noise rng{0x85EBCA6Bu};
    std::vector<Oscillator> osc;
    std::vector<Decay> fade;
    for (const Partial& p : partials) {
        osc.emplace_back(double(base) * p.ratio);
        fade.emplace_back(p.decay);
    }
    Decay hit(0.004);
    for (size_t i = 0; i < s.size(); ++i) {
        float v = 0;
        for (size_t k = 0; k < osc.size(); ++k) v += partials[k].level * fade[k].next() * osc[k].next();
        v += 0.3f * rng.next() * hit.next();
        s[i] = v;
    }
    normalize(s, 0.5f);  // under the goal, as the floor
    declick(s, 0.002f);
    return s;
}

const Partials kWarm = {{1, 1}, {2, 0.3f}, {3, 0.12f}};
const Partials kBright = {{1, 1}, {2, 0.45f}, {4, 0.15f}};
const Partials kBrass = {{1, 1}, {2, 0.6f}, {3, 0.4f}, {4, 0.25f}, {5, 0.12f}};

// A descending phrase that lands low and stays.
Samples gameover() {
    Samples s = silence(2.7f);
    const float notes[] = {67, 65, 63, 60};  // G F E-flat C
    float at = 0;
    for (int i = 0; i < 4; ++i) {
        const float dur = i == 3 ? 0.8f : 0.24f;
        tone(s, at, dur, midi(notes[i]), 1, kWarm, 0.015f, i == 3 ? 0.3f : 0.08f);
        at += i == 3 ? dur : 0.28f;
    }
    normalize(s, 0.7f);
    declick(s);
    return s;
}

// A rising major arpeggio.
Samples levelup() {
    Samples s = silence(1.4f);
    const float notes[] = {72, 76, 79, 84};  // C E G C
    for (int i = 0; i < 4; ++i)
        tone(s, 0.1f * float(i), i == 3 ? 0.35f : 0.09f, midi(notes[i]), 1, kBright, 0.005f, i == 3 ? 0.18f : 0.06f);
    normalize(s, 0.7f);
    declick(s);
    return s;
}

// A short fanfare: three pick-up notes, a leap and a held major chord.
Samples bonus() {
    Samples s = silence(2.3f);
    const float pickups[] = {67, 67, 67};  // G G G
    for (int i = 0; i < 3; ++i) tone(s, 0.13f * float(i), 0.09f, midi(pickups[i]), 0.9f, kBrass, 0.02f, 0.04f);
    tone(s, 0.39f, 0.3f, midi(72), 1, kBrass, 0.02f, 0.08f);  // C
    for (float n : {72.0f, 76.0f, 79.0f}) tone(s, 0.72f, 0.6f, midi(n), 0.6f, kBrass, 0.03f, 0.2f);
    normalize(s, 0.75f);
    declick(s);
    return s;
}

// A whoosh: noise whose brightness swells and falls back.
Samples lastshot() {
    Samples s = silence(0.9f);
    Noise rng{0xC2B2AE35u};
    LowPass a, b;
    const float T = 0.9f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float bell = std::sin(3.1415927f * t / T);
        const float k = LowPass::coef(250 + 2800 * bell * bell);
        const float x = b.run(a.run(rng.next(), k), k);
        s[i] = x * bell * bell;
    }
    normalize(s, 0.6f);
    declick(s);
    return s;
}

// Sixteen bars at 120 beats a minute, one chord a bar, in four sections so the loop does not
// announce itself: A (C G Am F), A again with the tune answered higher and a backbeat, B (Am F C
// G) with a pushed kick, sustained chords and a rising tune, and A'' that climbs over F and G and
// turns back to the top. Drum fills close bars 8 and 16. Tails wrap round to the start, so the
// 32-second loop has no seam.
namespace phrase {

constexpr float kBeat = 0.5f;
constexpr float kBar = 4 * kBeat;
constexpr int kBars = 16;

struct Chord {
    float root;  // low octave
    float notes[3];
};
constexpr Chord kC{36, {60, 64, 67}}, kG{43, {59, 62, 67}}, kAm{45, {57, 60, 64}}, kF{41, {57, 60, 65}};
const Chord kChords[kBars] = {kC, kG, kAm, kF, kC, kG, kAm, kF, kAm, kF, kC, kG, kC, kG, kF, kG};

// One note per eighth, 0 a rest.
const float kTune[kBars][8] = {
    {76, 0, 79, 76, 74, 0, 72, 0},  {74, 0, 79, 74, 71, 0, 74, 0},  {72, 0, 76, 72, 69, 0, 72, 76},
    {77, 76, 74, 0, 72, 0, 0, 0},   {76, 79, 81, 79, 76, 0, 74, 72}, {74, 76, 79, 0, 83, 0, 79, 0},
    {81, 0, 79, 76, 72, 0, 76, 0},  {77, 0, 81, 79, 77, 76, 74, 0},  {69, 0, 72, 0, 76, 0, 74, 72},
    {72, 0, 77, 0, 81, 0, 79, 77},  {76, 0, 79, 0, 84, 0, 83, 79},  {79, 0, 83, 0, 86, 0, 83, 0},
    {76, 0, 79, 76, 74, 0, 72, 0},  {74, 0, 79, 74, 71, 0, 74, 0},  {77, 0, 81, 0, 84, 0, 81, 77},
    {79, 0, 77, 0, 74, 0, 71, 0},
};

// The phrase sounds the same notes many times over (a chord stab four times a bar): each
// distinct note is made once and mixed in wherever it sounds, which keeps start-up short. The
// sum is the same as making every note where it sounds.
class Notes {
public:
    void add(Samples& s, float start, float dur, float hz, float level, const Partials& p, float attack, float tail) {
        const Key k{dur, hz, level, &p, attack, tail};
        auto it = made_.find(k);
        if (it == made_.end()) {
            Samples one(static_cast<size_t>((dur + tail * 4) * kRate), 0.0f);
            tone(one, 0, dur, hz, level, p, attack, tail);
            it = made_.emplace(k, std::move(one)).first;
        }
        const size_t n = s.size(), first = static_cast<size_t>(start * kRate);
        const Samples& one = it->second;
        for (size_t i = 0; i < one.size(); ++i) s[(first + i) % n] += one[i];
    }

private:
    using Key = std::tuple<float, float, float, const Partials*, float, float>;
    std::map<Key, Samples> made_;
};

enum class Section { A, A2, B, A3 };
Section sectionOf(int bar) { return static_cast<Section>(bar / 4); }

void kick(Samples& s, float at, float level) {
    const size_t n = s.size(), first = static_cast<size_t>(at * kRate);
    float phase = 0;
    for (size_t i = 0; i < static_cast<size_t>(0.25f * kRate); ++i) {
        const float t = float(i) / kRate;
        phase += kTwoPi * (45 + 90 * std::exp(-t / 0.02f)) / kRate;
        s[(first + i) % n] += level * std::sin(phase) * std::exp(-t / 0.06f);
    }
}

// Noise through a band: hats high and short, the clap lower and longer.
void noiseHit(Samples& s, Noise& rng, float at, float level, float seconds, float decay, float lowHz, float highHz) {
    const size_t n = s.size(), first = static_cast<size_t>(at * kRate);
    LowPass lo, hi;
    const float loA = LowPass::coef(highHz), hiA = LowPass::coef(lowHz);
    for (size_t i = 0; i < static_cast<size_t>(seconds * kRate); ++i) {
        const float t = float(i) / kRate;
        const float x = lo.run(rng.next(), loA);
        s[(first + i) % n] += level * (x - hi.run(x, hiA)) * std::exp(-t / decay);
    }
}

void drums(Samples& s) {
    Noise rng{0x27D4EB2Fu};
    for (int bar = 0; bar < kBars; ++bar) {
        const float t0 = float(bar) * kBar;
        const Section sec = sectionOf(bar);
        const bool fill = bar == 7 || bar == 15;
        // Kick: on the beat; B pushes the second half of the bar.
        for (int b = 0; b < 4; ++b) kick(s, t0 + float(b) * kBeat, b % 2 == 0 ? 0.9f : 0.7f);
        if (sec == Section::B) kick(s, t0 + 2.5f * kBeat, 0.55f);
        // Hats on the off-beats, on every eighth from A2 on, open and longer in B.
        for (int e = 0; e < 8; ++e) {
            const bool off = e % 2 == 1;
            if (!off && sec == Section::A) continue;
            const float len = sec == Section::B && off ? 0.12f : 0.05f;
            noiseHit(s, rng, t0 + float(e) * kBeat * 0.5f, off ? 0.22f : 0.12f, len, len / 3, 5000, 11000);
        }
        // The backbeat comes in with the second section.
        if (sec != Section::A)
            for (int b : {1, 3}) noiseHit(s, rng, t0 + float(b) * kBeat, 0.45f, 0.18f, 0.045f, 900, 6000);
        // A fill of sixteenths across the last beat, growing louder.
        if (fill)
            for (int k = 0; k < 4; ++k)
                noiseHit(s, rng, t0 + 3 * kBeat + float(k) * kBeat / 4, 0.2f + 0.1f * float(k), 0.1f, 0.03f, 900,
                         6000);
    }
}

void harmony(Samples& s, Notes& notes) {
    for (int bar = 0; bar < kBars; ++bar) {
        const float t0 = float(bar) * kBar;
        const Chord& c = kChords[bar];
        const Section sec = sectionOf(bar);
        // Bass: quarters in A, a bouncing eighth line after.
        const float line[8] = {0, 0, 12, 0, 0, 7, 12, 0};
        for (int e = 0; e < 8; ++e) {
            if (sec == Section::A && e % 2 == 1) continue;
            const float dur = sec == Section::A ? 0.4f : 0.18f;
            notes.add(s, t0 + float(e) * kBeat * 0.5f, dur, midi(c.root + (sec == Section::A ? 0 : line[e])), 0.55f,
                      kWarm, 0.005f, 0.05f);
        }
        if (sec == Section::B) {
            // Held chords under the rising tune.
            for (float note : c.notes) notes.add(s, t0, kBar * 0.9f, midi(note), 0.09f, kWarm, 0.12f, 0.3f);
        } else {
            for (int off = 0; off < 4; ++off)
                for (float note : c.notes)
                    notes.add(s, t0 + (float(off) + 0.5f) * kBeat, 0.08f, midi(note), 0.14f, kBright, 0.004f, 0.08f);
        }
    }
}

void tune(Samples& s, Notes& notes) {
    for (int bar = 0; bar < kBars; ++bar)
        for (int e = 0; e < 8; ++e)
            if (const float note = kTune[bar][e]; note > 0)
                notes.add(s, float(bar) * kBar + float(e) * kBeat * 0.5f, 0.16f, midi(note), 0.3f, kBright, 0.006f,
                          0.07f);
}

}  // namespace phrase

Samples music() {
    Samples s = silence(phrase::kBars * phrase::kBar);
    phrase::drums(s);
    phrase::Notes notes;
    phrase::harmony(s, notes);
    phrase::tune(s, notes);
    normalize(s, 0.7f);
    return s;
}


// Each clip's length, so the clips can be made when first needed (a test holds each length to
// what its synthesis makes: change both together).
struct ClipDef {
    const char* name;
    float seconds;
    Samples (*synth)();
};
constexpr ClipDef kClips[] = {{"net", 0.45f, net},           {"bounce", 0.3f, bounce},     {"rim", 0.8f, rim},
                              {"gameover", 2.7f, gameover}, {"levelup", 1.4f, levelup},   {"bonus", 2.3f, bonus},
                              {"lastshot", 0.9f, lastshot}, {"music", phrase::kBars * phrase::kBar, music}};

}  // namespace

void addGameSounds(AudioSystem& audio) {
    for (const ClipDef& c : kClips) audio.addClip(c.name, kRate, frames(c.seconds), c.synth);
}

}  // namespace swish
