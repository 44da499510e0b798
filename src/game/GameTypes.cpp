#include "game/GameTypes.h"

#include "platform/scenes/Registry.h"

namespace swish {
void registerGameComponents(ComponentRegistry& r) {
    (void)r;
}
}  // namespace swish
