/*
 * Exposes gotomenu by name through reflection; calling it fades through opaque black to the scene
 * named "menu".
 */
#include "game/MenuButton.h"

#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/UiSystem.h"

namespace swish {

void MenuButton::reflect(TypeBuilder<MenuButton>& b) { b.method("gotomenu", &MenuButton::gotomenu); }

void MenuButton::gotomenu() { engine().ui().fadeToScene("menu", Color{0, 0, 0, 1}, 1); }

}  // namespace swish
