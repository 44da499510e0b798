#pragma once
// Registers src/court's component types (the composition root in app/ calls it).
namespace swish {
class ComponentRegistry;
void registerCourtComponents(ComponentRegistry& r);
}  // namespace swish
