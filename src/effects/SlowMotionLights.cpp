/*
 * Eases the shared light level toward dimmed while time runs slow, on unscaled time so the fade
 * keeps pace.
 */
#include "effects/SlowMotionLights.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace swish {

void SlowMotionLights::produce(Engine& e, const DrawView*, DrawnExtras&) {
    const float want = e.time().timeScale() < 0.99f ? kDimmed : 1.0f;
    float& level = e.drawing().lightLevel;
    level += (want - level) * std::min(1.0f, e.time().unscaledDeltaTime() * 4);
}

}  // namespace swish
