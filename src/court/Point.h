#pragma once
// An empty marker: the scene puts it on objects that only need to be found.
#include "platform/runtime/Component.h"
#include "platform/scenes/Registry.h"

namespace swish {

class Point final : public Component {
public:
    explicit Point(SceneObject& o) : Component(o) {}
};

}  // namespace swish
