#pragma once
// Bobs its object up and down about the height of a reference object, on scaled game time.
#include <cstdint>

#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class Float final : public Component {
public:
    explicit Float(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<Float>& b);
    void start() override;
    void update() override;

    Ref<SceneObject> oriobject;
    float OriginalPosition = 0;
    float Phase = 0;  // random, keeps several bobbing objects out of step
    float Height = 0.2f;
    int32_t Speed = 5;
};

}  // namespace swish
