#include "game/GameTypes.h"
#include "platform/scenes/Registry.h"

namespace swish {
void registerMatchComponents(ComponentRegistry& r) {
    (void)r;
}
}  // namespace swish
