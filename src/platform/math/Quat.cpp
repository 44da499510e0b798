#include "platform/math/Quat.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace swish {

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
    float hx = xDeg * mathf::kDeg2Rad * 0.5f, hy = yDeg * mathf::kDeg2Rad * 0.5f,
          hz = zDeg * mathf::kDeg2Rad * 0.5f;
    Quat qx{std::sin(hx), 0, 0, std::cos(hx)};
    Quat qy{0, std::sin(hy), 0, std::cos(hy)};
    Quat qz{0, 0, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

Quat Quat::angleAxis(float deg, Vec3 axis) {
    Vec3 n = axis.normalized();
    if (n == Vec3{}) return identity();
    float h = deg * mathf::kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return identity();
    return {x / l, y / l, z / l, w / l};
}

namespace {
// Quaternion from an orthonormal basis given as the images of x, y and z.
Quat fromBasis(Vec3 r, Vec3 u, Vec3 f) {
    // Matrix m[row][col] with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}
}  // namespace

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f == Vec3{}) return identity();
    Vec3 r = cross(up, f);
    if (r.lengthSquared() < 1e-10f) {
        // Looking (almost) straight along the up hint: any right axis perpendicular to f will do.
        r = cross(std::fabs(f.x) < 0.9f ? Vec3::right() : Vec3::forward(), f);
    }
    r = r / r.length();  // not normalized(): that zeroes short vectors, and r may be short
    Vec3 u = cross(f, r);
    return fromBasis(r, u, f);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    float d = dot(a, b);
    if (d > 0.999999f) return identity();
    if (d < -0.999999f) {
        Vec3 axis = cross(Vec3::right(), a);
        if (axis.lengthSquared() < 1e-6f) axis = cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vec3 c = cross(a, b);
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Vec3 Quat::eulerAngles() const {
    // R = Ry(y) * Rx(x) * Rz(z); entries in double so the conditioning below is what limits.
    const double l = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (l < 1e-12) return {};
    const double qx = x / l, qy = y / l, qz = z / l, qw = w / l;
    const double m00 = 1 - 2 * (qy * qy + qz * qz), m01 = 2 * (qx * qy - qw * qz);
    const double m02 = 2 * (qx * qz + qw * qy), m10 = 2 * (qx * qy + qw * qz);
    const double m11 = 1 - 2 * (qx * qx + qz * qz), m12 = 2 * (qy * qz - qw * qx);
    const double m20 = 2 * (qx * qz - qw * qy), m21 = 2 * (qy * qz + qw * qx);
    const double m22 = 1 - 2 * (qx * qx + qy * qy);
    const double sx = -m12, cx = std::hypot(m02, m22);
    const double ex = std::atan2(sx, cx);
    // Near x = +-90 the entries giving y and z alone shrink with cos x and lose their digits,
    // but y - z (x up) or y + z (x down) stays exact in the large entries:
    //   m01 - m20 = (1 + sin x) sin(y - z),  m00 + m21 = (1 + sin x) cos(y - z)
    //   m01 + m20 = (sin x - 1) sin(y + z),  m00 - m21 = (1 - sin x) cos(y + z)
    // So y comes from that combination and z from the small entries: an error in z is then
    // an error in how the turn splits between y and z, which moves the rotation only by
    // cos x times as much. At the lock itself the roll goes to zero.
    const double ez = cx < 1e-6 ? 0.0 : std::atan2(m10, m11);
    const double ey = sx >= 0 ? std::atan2(m01 - m20, m00 + m21) + ez : std::atan2(-(m01 + m20), m00 - m21) - ez;
    auto wrap = [](double rad) {
        float d = static_cast<float>(std::fmod(rad * (180.0 / 3.14159265358979323846), 360.0));
        if (d < 0) d += 360.0f;
        if (d >= 360.0f) d -= 360.0f;  // a tiny negative angle rounds up to 360
        return d + 0.0f;               // no -0
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

float Quat::angle(Quat a, Quat b) {
    float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    return 2.0f * std::acos(d) * mathf::kRad2Deg;
}

Quat lerp(Quat a, Quat b, float t) {
    t = mathf::clamp01(t);
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .normalized();
}

Quat slerp(Quat a, Quat b, float t) {
    t = mathf::clamp01(t);
    float d = dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) return lerp(a, b, t);
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

}  // namespace swish
