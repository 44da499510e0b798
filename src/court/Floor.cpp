/*
 * Filters each contact by tag, then by speed, and plays the bounce through the AudioSource found
 * in start().
 */
#include "court/Floor.h"

#include <cassert>

#include "platform/physics/Collision.h"
#include "platform/reflect/Registry.h"

namespace swish {

namespace {
constexpr float kMinBounceSpeed = 5;  // softer contacts stay silent
}

void Floor::reflect(TypeBuilder<Floor>& b) { b.field("bouncedSound", &Floor::bouncedSound); }

void Floor::start() { myaudio = getComponent<AudioSource>(); }

void Floor::onCollisionEnter(const Collision& c) {
    if (!c.other || !c.other->compareTag("BasketBall")) return;
    // This is the length of the whole relative velocity, so sliding speed counts as well as
    // falling speed.
    if (c.relativeVelocity.length() <= kMinBounceSpeed) return;
    assert(myaudio && "Floor needs an AudioSource on its object");
    myaudio->clip = bouncedSound;
    myaudio->playAt(c.point);  // heard where the ball struck
}

}  // namespace swish
