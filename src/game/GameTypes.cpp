#include "game/GameTypes.h"

namespace swish {
void registerGameComponents(ComponentRegistry& r) {
    registerMatchComponents(r);
    registerShootingComponents(r);
    registerCourtComponents(r);
    registerMenusComponents(r);
}
}  // namespace swish
