#include "game/GameTypes.h"
#include "platform/scenes/Registry.h"

namespace swish {
void registerMenusComponents(ComponentRegistry& r) {
    (void)r;
}
}  // namespace swish
