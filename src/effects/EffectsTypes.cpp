/*
 * Registers the Juice component type under the name "Juice".
 */
#include "effects/EffectsTypes.h"

#include "effects/Juice.h"
#include "platform/reflect/Registry.h"

namespace swish {
void registerEffectsComponents(ComponentRegistry& r) { r.add<Juice>("Juice"); }
}  // namespace swish
