#pragma once
// The browser's pointers as the engine's one primary pointer. The first finger down owns it
// until it lifts (other fingers are ignored); the left mouse button drives it when no finger
// does. Positions arrive in CSS pixels from the canvas's top-left corner and leave as screen
// pixels (origin bottom-left, y up) of a canvas `pixelRatio` times denser.
#include <vector>

#include "platform/math/Vec.h"

namespace swish {

class Input;

class WebPointer {
public:
    enum class Phase { Down, Move, Up };
    struct Event {
        Phase phase;
        Vec2 screen;
    };

    void setCanvas(double cssHeight, double pixelRatio) {
        cssHeight_ = cssHeight;
        ratio_ = pixelRatio;
    }
    Vec2 toScreen(double cssX, double cssY) const {
        return {float(cssX * ratio_), float((cssHeight_ - cssY) * ratio_)};
    }

    // Touch points of one event: `changed` are the ones this event is about.
    struct Touch {
        long id;
        bool changed;
        double x, y;
    };
    void touchStart(const std::vector<Touch>& touches);
    void touchMove(const std::vector<Touch>& touches);
    void touchEnd(const std::vector<Touch>& touches);  // also cancel

    void mouseDown(int button, double x, double y);
    void mouseMove(double x, double y);
    void mouseUp(int button, double x, double y);

    // Hands the queued events to the engine's input, in order.
    void deliver(Input& input);

private:
    enum class Owner { None, Finger, Mouse };
    Owner owner_ = Owner::None;
    long finger_ = 0;
    double cssHeight_ = 0, ratio_ = 1;
    std::vector<Event> queue_;
};

}  // namespace swish
