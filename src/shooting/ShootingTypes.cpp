/*
 * Adds the Shooter and CamFollow component types to a registry, each under its own name.
 */
#include "shooting/ShootingTypes.h"

#include "platform/reflect/Registry.h"
#include "shooting/CamFollow.h"
#include "shooting/Shooter.h"

namespace swish {
void registerShootingComponents(ComponentRegistry& r) {
    r.add<Shooter>("Shooter");
    r.add<CamFollow>("CamFollow");
}
}  // namespace swish
