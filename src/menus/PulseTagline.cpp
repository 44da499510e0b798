#include "menus/PulseTagline.h"

#include "effects/Juice.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Widgets.h"

namespace swish {

void PulseTagline::reflect(TypeBuilder<PulseTagline>& b) {
    b.field("period", &PulseTagline::period);
    b.field("lowAlpha", &PulseTagline::lowAlpha);
    b.field("highAlpha", &PulseTagline::highAlpha);
}

void PulseTagline::start() {
    CanvasGroup* group = getComponent<CanvasGroup>();
    // Starts bright and falls: the tagline is readable the moment the menu opens. No end.
    if (group && Juice::Instance) Juice::Instance->PulseGroup(group, period, lowAlpha, highAlpha, false, 0);
}

}  // namespace swish
