/*
 * Builds a clip by adding notes into a buffer the caller has sized; peak scaling and edge fades
 * act on the whole mix, so they come after the last note.
 */
#include "platform/audio/Synth.h"

#include <algorithm>

namespace swish::synth {

void tone(Samples& out, float start, float dur, float hz, float level, const Partials& partials, float attack,
          float tail, bool wrap) {
    const size_t n = out.size();
    const size_t first = static_cast<size_t>(start * kRate);
    // Four time constants of tail bring the release down to e^-4, about 2%, before the note is
    // cut: dur 1 and tail 0.25 give 2 seconds.
    const size_t len = static_cast<size_t>((dur + tail * 4) * kRate);
    std::vector<Oscillator> osc;
    osc.reserve(partials.size());
    for (auto [ratio, lv] : partials) osc.emplace_back(double(hz) * ratio);
    Decay held(1 / 1.5), released(tail);  // every note fades a little while held
    for (size_t i = 0; i < len; ++i) {
        size_t idx = first + i;
        if (idx >= n) {
            if (!wrap) break;
            idx %= n;
        }
        const float t = float(i) / kRate;
        float env = t < attack ? t / attack : 1.0f;
        if (t > dur) env *= released.next();
        env *= held.next();
        float v = 0;
        for (size_t p = 0; p < osc.size(); ++p) v += partials[p].second * osc[p].next();
        out[idx] += level * env * v;
    }
}

void normalize(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // Silent or empty: there is no peak to divide by.
    if (m <= 0) return;
    const float k = peak / m;
    for (float& v : s) v *= k;
}

void declick(Samples& s, float seconds) {
    // At most half the clip, so the two fades never overlap; 0.004 s gives 88 samples.
    const size_t n = std::min(s.size() / 2, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        const float k = float(i) / float(n);
        s[i] *= k;
        s[s.size() - 1 - i] *= k;
    }
}

}  // namespace swish::synth
