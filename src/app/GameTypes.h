#pragma once
// The game's composition: every game component type registered with the engine's registry
// (each game folder registers its own types), and what the game tells the renderer.
namespace swish {
class ComponentRegistry;
class Drawing;
void registerGameComponents(ComponentRegistry& r);
// How the game's looks are shaded, and what it draws beyond its components (nets, flames,
// the lights dimmed in slow motion).
void addGameDrawing(Drawing& d);
}  // namespace swish
