/*
 * Eases one opacity level toward 1 while the watched panel is active and toward 0 otherwise,
 * copying it to the group's alpha on each update.
 */
#include "menus/PanelDim.h"

#include <cassert>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"

namespace swish {

void PanelDim::reflect(TypeBuilder<PanelDim>& b) {
    b.field("panel", &PanelDim::panel).required();
    b.field("fadeSeconds", &PanelDim::fadeSeconds);
}

void PanelDim::start() {
    image_ = getComponent<Image>();
    group_ = getComponent<CanvasGroup>();
    assert(image_ && group_ && "the dim needs an Image and a CanvasGroup");
    // Begins at the end state, so a panel already open shows no fade.
    level_ = panel->activeInHierarchy() ? 1.0f : 0.0f;
    group_->alpha = level_;
    image_->raycastTarget = level_ > 0;
}

void PanelDim::update() {
    const bool up = panel->activeInHierarchy();
    image_->raycastTarget = up;
    // With fadeSeconds 0.3, a 0.03 s frame moves the level by 0.1; zero or less finishes in one
    // update.
    const float step = fadeSeconds > 0 ? engine().time().unscaledDeltaTime() / fadeSeconds : 1.0f;
    level_ = up ? std::fmin(1.0f, level_ + step) : std::fmax(0.0f, level_ - step);
    group_->alpha = level_;
}

}  // namespace swish
