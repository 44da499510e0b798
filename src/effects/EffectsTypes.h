#pragma once
// Registers src/effects's component types (the composition root in app/ calls it).
namespace swish {
class ComponentRegistry;
void registerEffectsComponents(ComponentRegistry& r);
}  // namespace swish
