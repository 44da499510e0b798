/*
 * Rewrites the object's height each frame from the reference object's height plus a sine, leaving
 * x and z alone.
 */
#include "court/Float.h"

#include <cassert>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"

namespace swish {

void Float::reflect(TypeBuilder<Float>& b) {
    b.field("oriobject", &Float::oriobject).required();
    b.field("Height", &Float::Height);
    b.field("Speed", &Float::Speed);
}

void Float::start() {
    Phase = engine().random().value();
    OriginalPosition = object().position().y;
}

void Float::update() {
    assert(oriobject && "Float needs oriobject");
    const float t = engine().time().time();
    Vec3 p = object().position();
    // Height is the full travel: 0.2 swings 0.1 either way. Speed is in radians per second, so 5
    // repeats about every 1.26 s.
    p.y = oriobject->position().y + std::sin((t + Phase) * static_cast<float>(Speed)) * Height * 0.5f;
    object().setPosition(p);
}

}  // namespace swish
