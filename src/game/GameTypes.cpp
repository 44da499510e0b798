#include "game/GameTypes.h"

#include "menus/ShowBest.h"
#include "platform/scenes/Registry.h"

namespace swish {
void registerGameComponents(ComponentRegistry& r) {
    registerMatchComponents(r);
    registerShootingComponents(r);
    registerCourtComponents(r);
    registerMenusComponents(r);
    registerEffectsComponents(r);
    r.add<ShowBest>("ShowBest");
}
}  // namespace swish
