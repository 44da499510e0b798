#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Reflect.h"
#include "platform/math/Vec.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace swish {

enum class MeshShape : int32_t { Cube = 0, Sphere = 1, Cylinder = 2, Torus = 3, Plane = 4 };

// How a 3D object is drawn: a unit shape scaled by the object's transform.
class MeshRenderer final : public Component {
public:
    explicit MeshRenderer(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<MeshRenderer>& b);
    MeshShape shape = MeshShape::Cube;
    Ref<Material> material;  // colour from the material when set, else `color`
    Color color = Color::white();
    // Look only: what the surface is made of for the renderer ("ball", "fireball", "floor",
    // "board", "wall", "ceiling", "metal", "net"; empty: plain painted).
    std::string look;
    Color drawColor() const { return material ? material->color : color; }
};

}  // namespace swish
