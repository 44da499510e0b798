#pragma once
// A keyframed curve: cubic Hermite segments between neighbouring keys, the end values held
// outside the keys. Easing presets and effects shape time with it.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace swish {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are kept sorted by time (stable: keys with equal times keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

    // No keys: 0. One key: its value. Before the first key / after the last: the end value.
    // Between keys: Hermite with the first key's out-tangent and the second key's in-tangent,
    // each times the segment length; if either of the two is infinite the segment holds the
    // first key's value (a step). NaN gives NaN.
    float evaluate(float t) const;
    // The same, trying first the segment found the last time: for callers that walk along the
    // curve, as effects do. `segment` may hold anything to begin with.
    float evaluate(float t, size_t& segment) const;

    const std::vector<Keyframe>& keys() const;
    size_t size() const { return keys().size(); }
    // Inserts in time order (after keys of equal time); returns the new key's index.
    size_t addKey(Keyframe k);
    void setKeys(std::vector<Keyframe> keys);

private:
    float segmentValue(size_t first, float t) const;  // keys first and first + 1 around t

    // Copies share their keys, which are never changed in place: every running effect carries
    // its own curve, and thousands of copies of one preset's keys would each be a separate
    // allocation and a separate cache miss per step.
    std::shared_ptr<const std::vector<Keyframe>> keys_;
};

}  // namespace swish
