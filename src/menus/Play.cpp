/*
 * Starts an idle wobble on the button and, when pressed, asks for fullscreen before fading to the
 * "game" scene.
 */
#include "menus/Play.h"

#include "menus/IdleWobble.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/UiSystem.h"

namespace swish {

void Play::reflect(TypeBuilder<Play>& b) { b.method("playgame", &Play::playgame); }

void Play::start() { startIdleWobble(object(), EaseType::EaseInOutCubic); }

void Play::playgame() {
    engine().device().enterFullscreen();  // the player's press allows it
    // Opaque black is the fade colour, and 1 its last argument.
    engine().ui().fadeToScene("game", Color{0, 0, 0, 1}, 1);
}

}  // namespace swish
