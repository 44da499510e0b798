#pragma once
// An unlit quad in the object's own x-y plane.
#include "platform/core/Reflect.h"
#include "platform/math/Vec.h"
#include "platform/scene/Component.h"

namespace swish {

class SpriteRenderer final : public Component {
public:
    explicit SpriteRenderer(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<SpriteRenderer>& b);
    Color color = Color::white();
};

}  // namespace swish
