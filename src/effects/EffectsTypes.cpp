#include "effects/Juice.h"
#include "game/GameTypes.h"
#include "platform/scenes/Registry.h"

namespace swish {
void registerEffectsComponents(ComponentRegistry& r) { r.add<Juice>("Juice"); }
}  // namespace swish
