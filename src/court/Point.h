#pragma once
// An empty marker: the scene puts it on objects that only need to be found.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class Point final : public Component {
public:
    explicit Point(SceneObject& o) : Component(o) {}
};

}  // namespace swish
