#pragma once
// Registers every game component type with the engine's registry. Each game folder registers
// its own types.
namespace swish {
class ComponentRegistry;
void registerGameComponents(ComponentRegistry& r);
void registerMatchComponents(ComponentRegistry& r);     // src/match
void registerShootingComponents(ComponentRegistry& r);  // src/shooting
void registerCourtComponents(ComponentRegistry& r);     // src/court
void registerMenusComponents(ComponentRegistry& r);     // src/menus
void registerEffectsComponents(ComponentRegistry& r);   // src/effects
}  // namespace swish
