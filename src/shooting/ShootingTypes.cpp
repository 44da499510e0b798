#include "game/GameTypes.h"
#include "platform/scenes/Registry.h"

namespace swish {
void registerShootingComponents(ComponentRegistry& r) {
    (void)r;
}
}  // namespace swish
