#pragma once
// Registration of the engine's own component types (colliders, bodies, camera, audio
// sources, widgets...). Each module registers its types in its own function.
namespace swish {
class ComponentRegistry;
void registerPlatformComponents(ComponentRegistry& r);
void registerPhysicsComponents(ComponentRegistry& r);  // physics/ and camera/
void registerAudioComponents(ComponentRegistry& r);    // audio/
void registerUiComponents(ComponentRegistry& r);       // ui/ and tween/
}  // namespace swish
