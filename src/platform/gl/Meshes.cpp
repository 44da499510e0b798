/*
 * Generates the vertices and triangles of the unit shapes and picks how finely a round one must be
 * divided. makeMesh chooses a builder, which fills a fresh MeshData and returns it, so calls share
 * no state. The index arithmetic relies on the order in which vertices were pushed, so the two
 * must change together. lodFor gives a position in kLodSegments, and the entry there is what
 * makeMesh takes as its segments.
 */
#include "platform/gl/Meshes.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/render/MeshRenderer.h"

namespace swish {
namespace {

constexpr float kTau = 2 * mathf::kPi;

// The corners must run counter-clockwise seen from outside; the quad is split along a-c and both
// halves keep that winding.
void quad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

MeshData cube() {
    MeshData m;
    // Each face: its normal and two in-plane axes u, v with u x v = normal.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& f : faces) {
        const Vec3 n = f[0], u = f[1], v = f[2];
        auto base = static_cast<uint32_t>(m.vertices.size());
        // This order turns from u towards v, so it is counter-clockwise about n. Faces share no
        // corners, since each needs its own flat normal: 24 vertices in all.
        for (auto [su, sv] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            m.vertices.push_back({(n + u * float(su) + v * float(sv)) * 0.5f, n});
        quad(m, base, base + 1, base + 2, base + 3);
    }
    return m;
}

MeshData sphere(int segments, int rings) {
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        float phi = mathf::kPi * float(r) / float(rings);  // from the south pole up
        // The last column repeats the first one's position, so a row has segments + 1 vertices and
        // no index has to wrap round.
        for (int s = 0; s <= segments; ++s) {
            float theta = kTau * float(s) / float(segments);
            Vec3 n{-std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
            m.vertices.push_back({n * 0.5f, n});
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < uint32_t(rings); ++r)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            uint32_t a = r * row + s, b = a + 1, c = a + row + 1, d = a + row;
            // Skip the zero-area halves of the quads that touch a pole.
            if (r != 0) m.indices.insert(m.indices.end(), {a, b, c});
            // In the last band c and d both lie on the north pole, as a and b lie on the south
            // pole in the first. With 8 segments and 4 rings, 48 triangles remain.
            if (r != uint32_t(rings) - 1) m.indices.insert(m.indices.end(), {a, c, d});
        }
    return m;
}

MeshData cylinder(int segments) {
    MeshData m;
    auto ring = [&](float y, bool side, Vec3 capNormal) {
        for (int s = 0; s <= segments; ++s) {
            float t = kTau * float(s) / float(segments);
            Vec3 dir{std::cos(t), 0, -std::sin(t)};
            m.vertices.push_back({dir * 0.5f + Vec3{0, y, 0}, side ? dir : capNormal});
        }
    };
    const auto row = static_cast<uint32_t>(segments + 1);
    // The side has rings of its own with radial normals; sharing them with the caps would smooth
    // the shading over the rim.
    ring(-0.5f, true, {});
    ring(0.5f, true, {});
    for (uint32_t s = 0; s < uint32_t(segments); ++s) quad(m, s, s + 1, row + s + 1, row + s);
    for (float y : {-0.5f, 0.5f}) {
        Vec3 n{0, y * 2, 0};
        auto centre = static_cast<uint32_t>(m.vertices.size());
        m.vertices.push_back({{0, y, 0}, n});
        ring(y, false, n);
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            // The ring starts just after the centre vertex. It turns counter-clockwise seen from
            // above, so the bottom cap swaps a and b to face down.
            uint32_t a = centre + 1 + s, b = a + 1;
            if (y > 0)
                m.indices.insert(m.indices.end(), {centre, a, b});
            else
                m.indices.insert(m.indices.end(), {centre, b, a});
        }
    }
    return m;
}

MeshData torus(int segments, int sides) {
    MeshData m;
    for (int s = 0; s <= segments; ++s) {
        float t = kTau * float(s) / float(segments);
        Vec3 dir{std::cos(t), 0, -std::sin(t)};
        for (int k = 0; k <= sides; ++k) {
            float p = kTau * float(k) / float(sides);
            // The normal points from the tube's centre line, so the outermost point lies at 0.4 +
            // 0.1 = 0.5.
            Vec3 n = dir * std::cos(p) + Vec3{0, std::sin(p), 0};
            m.vertices.push_back({dir * kTorusRingRadius + n * kTorusTubeRadius, n});
        }
    }
    const auto row = static_cast<uint32_t>(sides + 1);
    for (uint32_t s = 0; s < uint32_t(segments); ++s)
        for (uint32_t k = 0; k < uint32_t(sides); ++k) {
            uint32_t a = s * row + k;
            quad(m, a, a + row, a + row + 1, a + 1);
        }
    return m;
}

MeshData plane() {
    MeshData m;
    const Vec3 up{0, 1, 0};
    m.vertices = {{{-0.5f, 0, -0.5f}, up}, {{-0.5f, 0, 0.5f}, up}, {{0.5f, 0, 0.5f}, up}, {{0.5f, 0, -0.5f}, up}};
    quad(m, 0, 1, 2, 3);
    return m;
}

}  // namespace

MeshData makeMesh(MeshShape shape, int segments) {
    // Zero or less means the finest, 48; 1 to 5 are raised to 6, which still leaves a sphere 3
    // rings.
    const int n = segments > 0 ? std::max(segments, 6) : 48;
    switch (shape) {
        case MeshShape::Cube: return cube();
        case MeshShape::Sphere: return sphere(n, n / 2);
        case MeshShape::Cylinder: return cylinder(n);
        case MeshShape::Torus: return torus(n, std::max(8, (n / 3 + 3) / 4 * 4));  // sides: a multiple of 4 reaches the top
        case MeshShape::Plane: return plane();
    }
    return cube();
}

// Solving that stray for 0.6 gives n = pi sqrt(r / 1.2). A radius of 30 wants 15.7 segments, so 16
// is taken and index 2 returned. A zero or negative radius gets index 0.
int lodFor(float radius) {
    // A chord of n segments strays r(1 - cos(pi/n)) ~ r pi^2 / (2 n^2) inside the circle.
    const float wanted = mathf::kPi * std::sqrt(std::max(radius, 0.0f) / (2 * 0.6f));
    // The first match is the coarsest only while kLodSegments ascends.
    for (int i = 0; i < kLodCount; ++i)
        if (float(kLodSegments[i]) >= wanted) return i;
    // Beyond a radius of about 280 even 48 segments stray further, and the finest level is used
    // anyway.
    return kLodCount - 1;
}

}  // namespace swish
