#pragma once
// The menu title types itself out when the menu opens.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class TypeTitle final : public Component {
public:
    explicit TypeTitle(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<TypeTitle>& b);
    void start() override;
    float duration = 0.9f;  // seconds for the whole title
};

}  // namespace swish
