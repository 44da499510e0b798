#include "game/GameTypes.h"

#include "platform/scenes/Registry.h"

namespace swish {
void registerGameComponents(ComponentRegistry& r) {
    registerMatchComponents(r);
    registerShootingComponents(r);
    registerCourtComponents(r);
    registerMenusComponents(r);
    registerEffectsComponents(r);
}
}  // namespace swish
