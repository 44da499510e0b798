#include "platform/desktop/WindowInput.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "platform/engine/Engine.h"

namespace swish {

Vec2 WindowInput::toScreen(double x, double y) const {
    if (window_.x <= 0 || window_.y <= 0) return {};
    const double sx = framebuffer_.x / window_.x, sy = framebuffer_.y / window_.y;
    return {float(x * sx), float((window_.y - y) * sy)};
}

void WindowInput::mouseButton(Engine& e, int button, int action, double x, double y) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    if (action == GLFW_PRESS && !held_) {
        held_ = true;
        e.input().pointerDown(toScreen(x, y));
    } else if (action == GLFW_RELEASE && held_) {
        held_ = false;
        e.input().pointerUp(toScreen(x, y));
    }
}

void WindowInput::cursorMoved(Engine& e, double x, double y) {
    if (held_) e.input().pointerMove(toScreen(x, y));
}

void WindowInput::key(Engine& e, int key, int action) {
    if (action != GLFW_PRESS) return;  // repeats and releases are not key-downs
    if (key == GLFW_KEY_ESCAPE) e.input().queueKey(Key::Escape);
    if (key == GLFW_KEY_HOME) e.input().queueKey(Key::Home);
    if (key == GLFW_KEY_F11) toggleFullScreen_ = true;
}

void WindowInput::iconified(bool on) { iconified_ = on; }

void WindowInput::focused(bool on) { unfocused_ = !on; }

// Iconifying usually takes the focus too: the game hears one pause and one resume, the resume
// only once the window is both restored and focused again. It hears where the window stands
// after each poll, not the flicker within one: an X server without a window manager takes the
// focus from a new window and hands it straight back, which is no reason to stop the game.
void WindowInput::sendPause(Engine& e) {
    const bool paused = iconified_ || unfocused_;
    if (paused == paused_) return;
    paused_ = paused;
    e.sendApplicationPause(paused);
}

bool WindowInput::takeFullScreenToggle() {
    const bool t = toggleFullScreen_;
    toggleFullScreen_ = false;
    return t;
}

}  // namespace swish
