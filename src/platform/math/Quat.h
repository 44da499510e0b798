#pragma once
// Unit quaternion rotations. Euler angles are degrees applied z, then x, then y
// (q = qy * qx * qz); read back, each angle lies in 0..360.
#include "platform/math/Vec.h"

namespace swish {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    static Quat euler(float xDeg, float yDeg, float zDeg);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    static Quat angleAxis(float deg, Vec3 axis);
    // Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
    // A zero forward gives the identity; a forward parallel to `up` picks another up.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    // Rotation taking unit vector `from` onto unit vector `to`.
    static Quat fromToRotation(Vec3 from, Vec3 to);

    Vec3 eulerAngles() const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
    // Angle in degrees between two rotations.
    static float angle(Quat a, Quat b);

    constexpr bool operator==(const Quat&) const = default;
};

constexpr Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Inline: the physics and the components turn points many times a step.
constexpr Vec3 operator*(Quat q, Vec3 v) {
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}
constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Normalised linear interpolation, t clamped to 0..1, along the shorter arc.
Quat lerp(Quat a, Quat b, float t);
// Spherical interpolation, t clamped to 0..1, along the shorter arc.
Quat slerp(Quat a, Quat b, float t);

}  // namespace swish
