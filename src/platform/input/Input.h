#pragma once
// Input state for one frame. The window or the input-script player queues raw events; the
// engine samples them at the input phase of the frame order.
#include <vector>

#include "platform/math/Vec.h"

namespace swish {

enum class Key { Escape, Home };

struct PointerEvent {
    enum class Kind { Down, Move, Up } kind;
    Vec2 position;
};

class Input {
public:
    // --- feeding (window, script player, tests) ---
    void queuePointer(PointerEvent e) { queuedPointer_.push_back(e); }
    void pointerDown(Vec2 p) { queuePointer({PointerEvent::Kind::Down, p}); }
    void pointerMove(Vec2 p) { queuePointer({PointerEvent::Kind::Move, p}); }
    void pointerUp(Vec2 p) { queuePointer({PointerEvent::Kind::Up, p}); }
    void queueKey(Key k) { queuedKeys_.push_back(k); }

    // --- reading (components) ---
    // A press the user interface took (and the release that ends it) is not seen here.
    bool pointerPressedThisFrame() const { return presses_ > 0; }
    bool pointerReleasedThisFrame() const { return releases_ > 0; }
    bool pointerHeld() const { return held_; }
    Vec2 pointerPosition() const { return position_; }
    bool keyDown(Key k) const;
    // The raw pointer events of this frame, in order (the UI walks them).
    const std::vector<PointerEvent>& pointerEvents() const { return frameEvents_; }

    // --- engine side ---
    void sample();
    // The UI system took one press (or release) of this frame.
    void takePress() {
        if (presses_ > 0) --presses_;
    }
    void takeRelease() {
        if (releases_ > 0) --releases_;
    }

private:
    std::vector<PointerEvent> queuedPointer_, frameEvents_;
    std::vector<Key> queuedKeys_, frameKeys_;
    Vec2 position_{};
    int presses_ = 0, releases_ = 0;
    bool held_ = false;
};

}  // namespace swish
