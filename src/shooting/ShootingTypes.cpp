#include "game/GameTypes.h"
#include "platform/scenes/Registry.h"
#include "shooting/CamFollow.h"
#include "shooting/Shooter.h"

namespace swish {
void registerShootingComponents(ComponentRegistry& r) {
    r.add<Shooter>("Shooter");
    r.add<CamFollow>("CamFollow");
}
}  // namespace swish
