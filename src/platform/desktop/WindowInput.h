#pragma once
// Turns window-system events (GLFW's codes and window coordinates) into the engine's input:
// the left button is the primary pointer, moves count only while it is held, Escape and Home
// are the keys the game reads, iconifying or losing the focus pauses the application, F11 asks
// for full screen.
#include "platform/math/Vec.h"

namespace swish {

class Engine;

class WindowInput {
public:
    // Window size in screen units and framebuffer size in pixels; they differ on
    // high-density displays.
    void setSizes(Vec2 window, Vec2 framebuffer) {
        window_ = window;
        framebuffer_ = framebuffer;
    }
    // Window coordinates (origin top-left, y down) to screen pixels (origin bottom-left, y up).
    Vec2 toScreen(double x, double y) const;

    void mouseButton(Engine& e, int button, int action, double x, double y);
    void cursorMoved(Engine& e, double x, double y);
    void key(Engine& e, int key, int action);
    void iconified(bool iconified);
    void focused(bool focused);
    // After the window's events are polled: tells the engine when the window went to the
    // background (iconified or unfocused) or came back since the last call.
    void sendPause(Engine& e);
    // True once for each F11 press since the last call.
    bool takeFullScreenToggle();

private:
    Vec2 window_{}, framebuffer_{};
    bool held_ = false;
    bool iconified_ = false, unfocused_ = false, paused_ = false;
    bool toggleFullScreen_ = false;
};

}  // namespace swish
