#pragma once
// The gentle endless wobble the navigation buttons share.
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"

namespace swish {

inline void startIdleWobble(SceneObject& button, EaseType ease) {
    tween::shakeRotation(button, {.amount = {0, 0, 2}, .easetype = ease, .time = 1, .looptype = LoopType::PingPong});
}

}  // namespace swish
