#pragma once
// The catalogue of easing presets: 37 named curves over 0..1, most of them key lists sampling
// a standard easing equation. Each is built once; every read is a copy that the caller owns
// and may change freely (copies share the keys until one of them changes).
//
// Keys of a sampled preset: the times are fixed data of each preset (first 0, last 1); the
// value is the equation at the time, stored as a float; in- and out-tangent are the mean of
// the secant slopes to the two neighbours (an end key takes its one secant). The bounce
// presets break the tangents at their impact keys, which sit on the equation's corners: the
// in-tangent is the secant from the key before, the out-tangent the secant to the key after.
#include <span>

#include "platform/curves/AnimationCurve.h"

namespace swish {

class Curves {
public:
    Curves() = delete;

    static AnimationCurve Smooth();  // the keys of QuadEaseInOut
    static AnimationCurve Square();  // 0 up to 0.5, 0.5 up to 1, then 1
    static AnimationCurve QuadEaseOut();
    static AnimationCurve QuadEaseIn();
    static AnimationCurve QuadEaseInOut();
    static AnimationCurve QuadEaseOutIn();
    static AnimationCurve ExpoEaseOut();
    static AnimationCurve ExpoEaseIn();
    static AnimationCurve ExpoEaseInOut();
    static AnimationCurve ExpoEaseOutIn();
    static AnimationCurve CubicEaseOut();
    static AnimationCurve CubicEaseIn();
    static AnimationCurve CubicEaseInOut();
    static AnimationCurve CubicEaseOutIn();
    static AnimationCurve QuartEaseOut();
    static AnimationCurve QuartEaseIn();
    static AnimationCurve QuartEaseInOut();
    static AnimationCurve QuartEaseOutIn();
    static AnimationCurve QuintEaseOut();
    static AnimationCurve QuintEaseIn();
    static AnimationCurve QuintEaseInOut();
    static AnimationCurve QuintEaseOutIn();
    static AnimationCurve CircEaseOut();
    static AnimationCurve CircEaseIn();
    static AnimationCurve CircEaseInOut();
    static AnimationCurve CircEaseOutIn();
    static AnimationCurve SineEaseOut();
    static AnimationCurve SineEaseIn();
    static AnimationCurve SineEaseInOut();
    static AnimationCurve SineEaseOutIn();
    static AnimationCurve ElasticEaseOutIn();
    static AnimationCurve BounceEaseOut();
    static AnimationCurve BounceEaseIn();
    static AnimationCurve BounceEaseInOut();
    static AnimationCurve BounceEaseOutIn();
    static AnimationCurve BackEaseOutIn();  // starts at 2^-53: the equation's own rounding
    static AnimationCurve Linear();         // t

    // The catalogue in declaration order, for tools that list or draw it.
    struct Preset {
        const char* name;
        AnimationCurve (*read)();
        double (*equation)(double t);  // null for Square and Linear's own keys
    };
    static std::span<const Preset> all();
};

}  // namespace swish
