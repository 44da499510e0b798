/*
 * Turns browser touch and mouse events into a queue of down, move and up events that `deliver`
 * replays once into the input. `owner_` gates the handlers: a press is taken only when nobody owns
 * the pointer, and moves and releases only from its owner, so the queued phases stay paired.
 * Positions become screen pixels on arrival, using the canvas size last set.
 */
#include "platform/web/WebPointer.h"

#include "platform/input/Input.h"

namespace swish {

void WebPointer::touchStart(const std::vector<Touch>& touches) {
    if (owner_ != Owner::None) return;
    // Fingers that land together arrive in one event; the first changed one wins and the return
    // drops the rest.
    for (const Touch& t : touches)
        if (t.changed) {
            owner_ = Owner::Finger;
            finger_ = t.id;
            queue_.push_back({Phase::Down, toScreen(t.x, t.y)});
            return;
        }
}

void WebPointer::touchMove(const std::vector<Touch>& touches) {
    if (owner_ != Owner::Finger) return;
    for (const Touch& t : touches)
        if (t.changed && t.id == finger_) queue_.push_back({Phase::Move, toScreen(t.x, t.y)});
}

void WebPointer::touchEnd(const std::vector<Touch>& touches) {
    if (owner_ != Owner::Finger) return;
    for (const Touch& t : touches)
        if (t.changed && t.id == finger_) {
            // A finger still down does not inherit the pointer: `touchStart` needs a changed
            // touch, so a fresh press must come first.
            owner_ = Owner::None;
            queue_.push_back({Phase::Up, toScreen(t.x, t.y)});
        }
}

void WebPointer::mouseDown(int button, double x, double y) {
    if (button != 0 || owner_ != Owner::None) return;
    owner_ = Owner::Mouse;
    queue_.push_back({Phase::Down, toScreen(x, y)});
}

void WebPointer::mouseMove(double x, double y) {
    if (owner_ == Owner::Mouse) queue_.push_back({Phase::Move, toScreen(x, y)});
}

void WebPointer::mouseUp(int button, double x, double y) {
    if (button != 0 || owner_ != Owner::Mouse) return;
    owner_ = Owner::None;
    queue_.push_back({Phase::Up, toScreen(x, y)});
}

void WebPointer::deliver(Input& input) {
    for (const Event& e : queue_) {
        if (e.phase == Phase::Down) input.pointerDown(e.screen);
        else if (e.phase == Phase::Move) input.pointerMove(e.screen);
        else input.pointerUp(e.screen);
    }
    queue_.clear();
}

}  // namespace swish
