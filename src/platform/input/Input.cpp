/*
 * Turns the pointer events and keys queued since the last sample into the state for one frame.
 */
#include "platform/input/Input.h"

#include <algorithm>

namespace swish {

bool Input::keyDown(Key k) const {
    return std::find(frameKeys_.begin(), frameKeys_.end(), k) != frameKeys_.end();
}

void Input::sample() {
    frameEvents_.swap(queuedPointer_);
    queuedPointer_.clear();
    frameKeys_.swap(queuedKeys_);
    queuedKeys_.clear();
    // Counts restart each frame while held_ carries over: a Down and Up in one frame leave 1, 1
    // and false.
    presses_ = releases_ = 0;
    for (const PointerEvent& e : frameEvents_) {
        position_ = e.position;
        switch (e.kind) {
            case PointerEvent::Kind::Down: ++presses_; held_ = true; break;
            case PointerEvent::Kind::Up: ++releases_; held_ = false; break;
            case PointerEvent::Kind::Move: break;
        }
    }
}

}  // namespace swish
