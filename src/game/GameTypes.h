#pragma once
// Registers every game component type with the engine's registry.
namespace swish {
class ComponentRegistry;
void registerGameComponents(ComponentRegistry& r);
}  // namespace swish
