#pragma once
// Registers src/shooting's component types (the composition root in app/ calls it).
namespace swish {
class ComponentRegistry;
void registerShootingComponents(ComponentRegistry& r);
}  // namespace swish
