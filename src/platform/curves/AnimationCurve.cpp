/*
 * Samples a keyframed curve. Edits build a fresh vector in time order and swap the shared pointer
 * to it, so copies of the curve that hold the old keys are unaffected. Sampling settles the ends
 * itself and hands interior times to segmentValue, which relies on its caller for a valid index
 * and a segment of non-zero length.
 */
#include "platform/curves/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace swish {

namespace {
bool earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }
}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { setKeys(std::move(keys)); }

// A default-constructed curve has a null keys_; the shared static empty vector spares callers a
// null test.
const std::vector<Keyframe>& AnimationCurve::keys() const {
    static const std::vector<Keyframe> none;
    return keys_ ? *keys_ : none;
}

void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(), earlier);
    keys_ = std::make_shared<const std::vector<Keyframe>>(std::move(keys));
}

size_t AnimationCurve::addKey(Keyframe k) {
    std::vector<Keyframe> keys = this->keys();
    // Taken as an index, since the insert may invalidate iterators. Adding time 1 to times 0, 1, 1
    // gives 3.
    const auto at = std::upper_bound(keys.begin(), keys.end(), k, earlier) - keys.begin();
    keys.insert(keys.begin() + at, k);
    keys_ = std::make_shared<const std::vector<Keyframe>>(std::move(keys));
    return static_cast<size_t>(at);
}

float AnimationCurve::evaluate(float t) const {
    size_t segment = 0;
    return evaluate(t, segment);
}

float AnimationCurve::evaluate(float t, size_t& segment) const {
    const std::vector<Keyframe>& ks = keys();
    // Strictly inside the segment, so that a key's own time and the ends take the full path.
    if (segment + 1 < ks.size() && ks[segment].time < t && t < ks[segment + 1].time)
        return segmentValue(segment, t);
    if (ks.empty()) return 0;
    // NaN fails both end tests below, and the search would then pick the last key, which has no
    // successor to read.
    if (std::isnan(t)) return std::numeric_limits<float>::quiet_NaN();
    if (t <= ks.front().time) return ks.front().value;
    if (t >= ks.back().time) return ks.back().value;
    // First key later than t; ks.front().time < t < ks.back().time, so both exist and
    // the segment has a positive length.
    auto hi = std::upper_bound(ks.begin(), ks.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    // With times 0, 1, 1, 2 and t = 1, hi is 3 and the segment 2, so a jump takes the later key's
    // value.
    segment = static_cast<size_t>(hi - ks.begin()) - 1;
    return segmentValue(segment, t);
}

float AnimationCurve::segmentValue(size_t first, float t) const {
    const Keyframe& k0 = (*keys_)[first];
    const Keyframe& k1 = (*keys_)[first + 1];
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    const float len = k1.time - k0.time;
    const float s = (t - k0.time) / len;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence len. Keys (0, 0) and
    // (2, 4) with tangents 2 give 0.5 + 2 - 0.5 = 2 at t = 1.
    return h00 * k0.value + h10 * len * k0.outTangent + h01 * k1.value + h11 * len * k1.inTangent;
}

}  // namespace swish
