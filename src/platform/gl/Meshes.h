#pragma once
// The unit shapes a MeshRenderer can show, generated in code. Every shape fits the unit box
// centred on the origin, so an object's scale is the shape's size in world units:
//   Cube      side 1
//   Sphere    diameter 1
//   Cylinder  diameter 1, height 1, axis along y
//   Torus     lies in the x-z plane, outer diameter 1, tube diameter 0.2 (ring radius 0.4)
//   Plane     1 x 1 in the x-z plane at y = 0, facing +y
#include <cstdint>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Widgets.h"

namespace swish {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;  // unit, pointing out of the shape
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside (right-handed)
};

// The round shapes come in levels of detail: `segments` around (a sphere has half as many
// rings, a torus's tube about a third as many sides); 0 is the finest. Cubes and planes ignore it.
MeshData makeMesh(MeshShape shape, int segments = 0);

// Segments around, coarsest first: a software rasteriser pays for every triangle, and a rim
// a dozen pixels across needs no more than a ball filling a fifth of the screen.
inline constexpr int kLodSegments[] = {8, 12, 16, 24, 32, 48};
inline constexpr int kLodCount = 6;
// The coarsest level whose outline strays under about half a pixel from the true circle of
// `radius` (pixels, or shadow-map texels).
int lodFor(float radius);

inline constexpr float kTorusRingRadius = 0.4f;
inline constexpr float kTorusTubeRadius = 0.1f;

}  // namespace swish
