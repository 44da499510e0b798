#pragma once
// Scalar helpers: clamping, interpolation and angle arithmetic in degrees.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/math/Vec.h"

namespace swish::mathf {

inline constexpr float kPi = 3.1415927f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
inline Color lerp(Color a, Color b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// x - floor(x / length) * length, clamped to 0..length.
inline float repeat(float x, float length) {
    return clamp(x - std::floor(x / length) * length, 0.0f, length);
}

// Shortest signed difference from `current` to `target`, in -180..180.
inline float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// Interpolates between angles along the shorter way round; t clamped to 0..1.
inline float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

// The default text form of a float: the shortest decimal that reads back as the same float,
// held to seven significant digits (a float's precision) and without a trailing ".0":
// 0.5 -> "0.5", 3 -> "3", -1234567 -> "-1234567", 0.0001 -> "0.0001". Numbers with an
// exponent of 7 or more, or below -5, use exponent notation: 12345678 -> "1.234568E+07",
// 0.00001 -> "1E-05". Zero of either sign is "0"; "NaN", "Infinity", "-Infinity".
std::string toString(float v);

// The double nearest the float's shortest decimal (0.1f -> 0.1, not 0.10000000149011612), for
// JSON written from floats; it converts back to the same float.
double roundTripDouble(float v);

// The same two results built with printf-style formatting, for standard libraries without
// floating-point to_chars (emscripten's libc++), where the functions above use these. Native
// builds keep to_chars and hold these to it in tests.
namespace printf_path {
std::string toString(float v);
double roundTripDouble(float v);
}  // namespace printf_path

}  // namespace swish::mathf
