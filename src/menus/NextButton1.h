#pragma once
// An empty component kept for the scenes that carry it.
#include "platform/runtime/Component.h"
#include "platform/scenes/Registry.h"

namespace swish {

class NextButton1 final : public Component {
public:
    explicit NextButton1(SceneObject& o) : Component(o) {}
};

}  // namespace swish
