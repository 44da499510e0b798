#pragma once
// Generated pictures onto the GPU: the smaller levels made on the CPU (any thread), the
// upload on the GL thread.
#include <vector>

#include "platform/gl/Textures.h"

namespace swish::gl {

// The picture and, for a mipmapped one, each smaller level down to one texel.
std::vector<TextureData> mipChain(TextureData t, bool mipmaps);
// A texture of the levels (4 channels: sRGB colour; 1: a linear mask), sampled linearly.
unsigned uploadTexture(const std::vector<TextureData>& levels, bool repeat);
// New RGBA8 storage of width x height for `texture` (on `unit`, sampled linearly or nearest,
// clamped), as the colour of `framebuffer`; true when that framebuffer is complete. Leaves
// `framebuffer` bound.
bool colourTarget(unsigned framebuffer, unsigned texture, int unit, int width, int height, bool linear);

}  // namespace swish::gl
