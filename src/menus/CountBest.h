#pragma once
// The menu's best-score number counts up from 0 to the stored best when the menu opens,
// growing into place as it counts.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class CountBest final : public Component {
public:
    explicit CountBest(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<CountBest>& b);
    void start() override;
    float duration = 1.2f;
};

}  // namespace swish
