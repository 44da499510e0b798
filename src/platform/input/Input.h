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
    bool pointerPressedThisFrame() const { return pressed_; }
    bool pointerReleasedThisFrame() const { return released_; }
    bool pointerHeld() const { return held_; }
    Vec2 pointerPosition() const { return position_; }
    bool keyDown(Key k) const;
    // The raw pointer events of this frame, in order (the UI walks them).
    const std::vector<PointerEvent>& pointerEvents() const { return frameEvents_; }

    // --- engine side ---
    void sample();

private:
    std::vector<PointerEvent> queuedPointer_, frameEvents_;
    std::vector<Key> queuedKeys_, frameKeys_;
    Vec2 position_{};
    bool pressed_ = false, released_ = false, held_ = false;
};

}  // namespace swish
