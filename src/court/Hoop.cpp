/*
 * Sounds the object's AudioSource at the point of each contact, with no speed threshold.
 */
#include "court/Hoop.h"

#include <cassert>

#include "platform/physics/Collision.h"
#include "platform/reflect/Registry.h"

namespace swish {

void Hoop::reflect(TypeBuilder<Hoop>& b) { b.field("bouncedSound", &Hoop::bouncedSound); }

void Hoop::start() { myaudio = getComponent<AudioSource>(); }

void Hoop::onCollisionEnter(const Collision& c) {
    assert(myaudio && "Hoop needs an AudioSource on its object");
    // The clip stays on the source, so later contacts by other objects repeat it.
    if (c.other && c.other->compareTag("BasketBall")) myaudio->clip = bouncedSound;
    myaudio->playAt(c.point);  // heard where the ball struck
}

}  // namespace swish
