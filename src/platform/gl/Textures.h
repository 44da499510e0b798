#pragma once
// The pictures the renderer samples, generated in code once at start (no image files): kept
// small, because start-up to the first frame has to stay quick on a software renderer.
// Pixels are 8-bit RGBA in sRGB (or one channel), rows bottom-up as GL reads them.
#include <cstdint>
#include <vector>

namespace swish {

struct TextureData {
    int width = 0, height = 0, channels = 4;
    std::vector<uint8_t> pixels;
};

// Maple boards running along z: staggered planks, grain streaks, a little colour variation
// from board to board. Tiles seamlessly; one tile covers kWoodTileUnits world units.
TextureData makeWoodTexture(int size = 256);
inline constexpr float kWoodTileUnits = 6.0f;

// The pebbled leather of the ball: one channel of bumps around 1 with dark pits. Tiles.
TextureData makeGrainTexture(int size = 64);

// A soft round glow, bright in the middle and zero at the edge: particles, flashes, flames.
TextureData makeGlowTexture(int size = 64);

}  // namespace swish
