#pragma once
// An empty component kept for the scenes that carry it.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class NextButton1 final : public Component {
public:
    explicit NextButton1(SceneObject& o) : Component(o) {}
};

}  // namespace swish
