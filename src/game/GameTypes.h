#pragma once
// Registers every game component type with the engine's registry. Each game folder registers
// its own types.
namespace swish {
class ComponentRegistry;
class Drawing;
void registerGameComponents(ComponentRegistry& r);
void registerMatchComponents(ComponentRegistry& r);     // src/match
void registerShootingComponents(ComponentRegistry& r);  // src/shooting
void registerCourtComponents(ComponentRegistry& r);     // src/court
void registerMenusComponents(ComponentRegistry& r);     // src/menus
void registerEffectsComponents(ComponentRegistry& r);   // src/effects
// How the game's looks are shaded, and what it draws beyond its components (nets, flames,
// the lights dimmed in slow motion).
void addGameDrawing(Drawing& d);
}  // namespace swish
