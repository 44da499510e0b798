#ifdef SWISH_HAS_WINDOW
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gl/Meshes.h"
#include "platform/render/MeshRenderer.h"

namespace swish {
namespace {

struct ShapeCase {
    MeshShape shape;
    const char* name;
    Vec3 min, max;
    float volume;  // 0: an open surface
    float area;    // checked for open surfaces only
};

const float kPi = 3.14159265f;
const ShapeCase kShapes[] = {
    {MeshShape::Cube, "cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0f, 0},
    {MeshShape::Sphere, "sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPi / 6, 0},
    {MeshShape::Cylinder, "cylinder", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPi / 4, 0},
    {MeshShape::Torus, "torus", {-0.5f, -0.1f, -0.5f}, {0.5f, 0.1f, 0.5f},
     2 * kPi * kPi * kTorusRingRadius * kTorusTubeRadius * kTorusTubeRadius, 0},
    {MeshShape::Plane, "plane", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, 0, 1.0f},
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

void checkShape(const ShapeCase& c, const MeshData& m, int segments);

// Each triangle is non-degenerate and wound counter-clockwise seen from the side its vertex
// normals point to; the shape fills its documented box; closed shapes enclose the volume of
// the ideal solid (the divergence theorem catches missing, doubled or inverted faces).
// Every level of detail too: the coarse ones lose volume only as their polygons do.
TEST_P(MeshShapes, AreWellFormedOutwardAndOfUnitSize) {
    const ShapeCase& c = GetParam();
    std::vector<int> levels{0};
    if (c.shape != MeshShape::Cube && c.shape != MeshShape::Plane)
        levels.assign(std::begin(kLodSegments), std::end(kLodSegments));
    for (int segments : levels) {
        SCOPED_TRACE(segments);
        checkShape(c, makeMesh(c.shape, segments), segments);
    }
}

void checkShape(const ShapeCase& c, const MeshData& m, int segments) {
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);

    Vec3 lo{1e9f, 1e9f, 1e9f}, hi = lo * -1;
    for (const MeshVertex& v : m.vertices) {
        EXPECT_NEAR(v.normal.length(), 1.0f, 1e-4f) << c.name;
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    for (auto [got, want] : {std::pair{lo, c.min}, {hi, c.max}}) {
        EXPECT_NEAR(got.x, want.x, 1e-4f) << c.name;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << c.name;
        EXPECT_NEAR(got.z, want.z, 1e-4f) << c.name;
    }

    double volume = 0, area = 0;
    Vec3 fluxSum{};
    int inverted = 0, degenerate = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        ASSERT_LT(std::max(m.indices[i], m.indices[i + 1]), m.vertices.size());
        const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                         &d = m.vertices[m.indices[i + 2]];
        Vec3 face = cross(b.position - a.position, d.position - a.position);  // 2 x area, outward
        if (face.length() < 1e-7f) ++degenerate;
        if (dot(face, a.normal + b.normal + d.normal) <= 0) ++inverted;
        volume += dot(a.position, cross(b.position, d.position)) / 6.0;
        area += face.length() / 2.0;
        fluxSum += face;
    }
    EXPECT_EQ(degenerate, 0) << c.name;
    EXPECT_EQ(inverted, 0) << c.name;
    if (c.volume > 0) {
        // A circle drawn as an n-gon keeps k = n sin(2 pi / n) / (2 pi) of its area; a torus
        // loses that in two directions (its tube has about a third as many sides), a sphere's
        // triangles cut a little deeper still.
        const int n = segments == 0 ? 48 : c.shape == MeshShape::Torus ? std::max(6, segments / 3) : segments;
        const double k = double(n) * std::sin(2 * kPi / double(n)) / (2 * kPi);
        const double kept = c.shape == MeshShape::Sphere ? k * k * k : k * k;
        EXPECT_LE(volume, c.volume * 1.001) << c.name;
        EXPECT_GE(volume, c.volume * kept * 0.99) << c.name;
        EXPECT_NEAR(fluxSum.length(), 0.0f, 1e-3f) << c.name << " is not closed";
    } else {
        EXPECT_NEAR(area, c.area, 1e-5) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Unit, MeshShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace swish
#endif
