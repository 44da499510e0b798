#pragma once
// The lighting model on the CPU: the constants the mesh shader is given, and what it computes
// for a plain surface, so pixel tests can say what colour a lit face must have.
#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/math/Vec.h"

namespace swish {

// The scene's light, and what the mesh shader computes for a plain surface of authored (sRGB)
// colour `c` with unit normal `n` facing the viewer from `distance` units, fully lit and
// nowhere near the screen's edge. Tests compare pixels against it.
namespace lighting {
inline const Vec3 kToLight = Vec3{-0.3f, 0.85f, -0.42f}.normalized();  // above, in front of the player
inline constexpr Vec3 kLightColor{1.55f, 1.42f, 1.25f};                // warm overhead floods
inline constexpr Vec3 kSky{0.20f, 0.25f, 0.38f};                       // cool from the roof
inline constexpr Vec3 kGround{0.30f, 0.19f, 0.10f};                    // warm bounce off the maple
inline constexpr Vec3 kFog{0.018f, 0.024f, 0.055f};                    // the dark around the court
inline constexpr float kFogStart = 14, kFogDensity = 0.035f;
inline constexpr float kExposure = 1.6f;
inline constexpr float kPlainGloss = 0.25f, kPlainShininess = 24;

inline float toLinear(float c) { return std::pow(c, 2.2f); }
// As the shader encodes: x^(1/2.2) from square roots, within 0.8/255.
inline float toSrgb(float c) {
    const float s = std::sqrt(mathf::clamp01(c));
    return 0.974455f * s + 0.0852759f * std::sqrt(s) - 0.0608219f * s * s;
}
// As the shader's highlight: x^n as e^(n(x - 1)).
inline float highlight(float x, float n) { return std::exp((x - 1) * n); }

inline Color lit(Color c, Vec3 n, Vec3 toViewer, float distance) {
    const float sun = std::max(dot(n, kToLight), 0.0f), up = 0.5f + 0.5f * n.y;
    const Vec3 h = (kToLight + toViewer).normalized();
    const float spec = highlight(std::max(dot(n, h), 0.0f), kPlainShininess) * (kPlainShininess + 8) / 25 * 0.06f *
                       kPlainGloss * (sun > 0 ? 1.0f : 0.0f);
    const float fog = 1 - std::exp(-std::max(distance - kFogStart, 0.0f) * kFogDensity);
    auto channel = [&](float albedo, float sky, float ground, float light, float fogC) {
        float v = toLinear(albedo) * (ground + (sky - ground) * up + light * sun) + light * spec;
        v = v + (fogC - v) * fog;
        return toSrgb(1 - std::exp(-v * kExposure));
    };
    return {channel(c.r, kSky.x, kGround.x, kLightColor.x, kFog.x), channel(c.g, kSky.y, kGround.y, kLightColor.y, kFog.y),
            channel(c.b, kSky.z, kGround.z, kLightColor.z, kFog.z), c.a};
}
}  // namespace lighting

}  // namespace swish
