/*
 * Builds new colours channel by channel; withAlpha multiplies the alpha already there, scaled
 * leaves it alone, and no factor or result is clamped.
 */
#pragma once
// Colour arithmetic the passes share.
#include "platform/math/Vec.h"

namespace swish::colorops {

inline Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
inline Color mixColor(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace swish::colorops
