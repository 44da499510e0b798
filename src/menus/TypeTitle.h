#pragma once
// The menu title types itself out when the menu opens.
#include "platform/runtime/Component.h"
#include "platform/scenes/Registry.h"

namespace swish {

class TypeTitle final : public Component {
public:
    explicit TypeTitle(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<TypeTitle>& b);
    void start() override;
    float duration = 0.9f;  // seconds for the whole title
};

}  // namespace swish
