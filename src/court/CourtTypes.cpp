#include "game/GameTypes.h"
#include "platform/scenes/Registry.h"

namespace swish {
void registerCourtComponents(ComponentRegistry& r) {
    (void)r;
}
}  // namespace swish
