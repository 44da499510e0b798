#pragma once
// The arena's lights dim while the game runs in slow motion, so the fire ball owns the screen:
// eased towards the level each drawn frame and left in Drawing::lightLevel for the renderer.
#include "platform/render/Drawing.h"

namespace swish {

class SlowMotionLights final : public DrawSource {
public:
    static constexpr float kDimmed = 0.55f;
    void produce(Engine& engine, const DrawView* view, DrawnExtras& out) override;
};

}  // namespace swish
