#pragma once
// Registers src/match's component types (the composition root in app/ calls it).
namespace swish {
class ComponentRegistry;
void registerMatchComponents(ComponentRegistry& r);
}  // namespace swish
