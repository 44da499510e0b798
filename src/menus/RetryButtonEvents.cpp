/*
 * Wobbles the button while idle and, on a press, loads whichever scene is active by its build
 * index, so no scene name is tied to it here.
 */
#include "menus/RetryButtonEvents.h"

#include "menus/IdleWobble.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/sceneio/SceneManager.h"

namespace swish {

void RetryButtonEvents::reflect(TypeBuilder<RetryButtonEvents>& b) {
    b.method("playgame", &RetryButtonEvents::playgame);
}

void RetryButtonEvents::start() { startIdleWobble(object(), EaseType::EaseInOutCubic); }

void RetryButtonEvents::playgame() {
    SceneManager& scenes = engine().scenes();
    scenes.load(scenes.activeBuildIndex());
}

}  // namespace swish
