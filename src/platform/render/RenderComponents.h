#pragma once
// Registers what draws the 3-D scene: sprites, meshes, particle bursts.
namespace swish {
class ComponentRegistry;
void registerRenderComponents(ComponentRegistry& r);
}  // namespace swish
