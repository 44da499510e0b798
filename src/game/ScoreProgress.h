#pragma once
// The bar under the HUD's top row: how far the level's own points have come towards its
// target. The target of a level counts only what was scored within it, so the bar starts
// empty at every level.
#include <cstdint>

#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/ui/Widgets.h"

namespace swish {

class GameMgr;

class ScoreProgress final : public Component {
public:
    explicit ScoreProgress(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<ScoreProgress>& b);
    void start() override;
    void update() override;

    Ref<Image> fill;  // a filled image; its fill amount is the progress
    float speed = 3;  // the bar eases towards the score at this rate (per second)

    // The level's progress in 0..1 (the bar follows it).
    float progress() const;

private:
    Ref<GameMgr> gm_;
    int32_t level_ = -1;
    int32_t levelStartScore_ = 0;
};

}  // namespace swish
