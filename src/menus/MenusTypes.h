#pragma once
// Registers src/menus's component types (the composition root in app/ calls it).
namespace swish {
class ComponentRegistry;
void registerMenusComponents(ComponentRegistry& r);
}  // namespace swish
