/*
 * Mirrors the panel's active state onto this object's image, as both its opacity and whether it
 * takes presses.
 */
#include "game/ScreenDim.h"

#include "platform/reflect/Registry.h"

#include <cassert>

namespace swish {

void ScreenDim::reflect(TypeBuilder<ScreenDim>& b) {
    b.field("panel", &ScreenDim::panel).required();
    b.field("alpha", &ScreenDim::alpha);
}

void ScreenDim::start() {
    image_ = getComponent<Image>();
    assert(image_ && "ScreenDim needs an Image on its object");
    // Sets the image at once, whatever alpha it was authored with.
    lateUpdate();
}

void ScreenDim::lateUpdate() {
    if (!image_) return;
    const bool open = panel && panel->activeInHierarchy();
    image_->color.a = open ? alpha : 0;
    image_->raycastTarget = open;
}

}  // namespace swish
