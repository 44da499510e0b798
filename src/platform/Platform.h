#pragma once
// Registration of the engine's own component types (colliders, bodies, camera, audio
// sources, widgets...). Each module registers its types in its own function, declared in
// its header.
namespace swish {
class ComponentRegistry;
void registerPlatformComponents(ComponentRegistry& r);
}  // namespace swish
