#pragma once
// The retry button: reloads the running scene at once, without a fade.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class RetryButtonEvents final : public Component {
public:
    explicit RetryButtonEvents(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<RetryButtonEvents>& b);
    void start() override;
    void playgame();
};

}  // namespace swish
