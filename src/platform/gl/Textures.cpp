#include "platform/gl/Textures.h"

#include <algorithm>
#include <cmath>

namespace swish {
namespace {

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}
float rand01(uint32_t x, uint32_t y, uint32_t seed) { return float(hash(x, y, seed) >> 8) / float(1u << 24); }

// Value noise on a grid of `period` cells, so it tiles over the texture.
float noise(float x, float y, int period, uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int i, int j) {
        return rand01(uint32_t(((i % period) + period) % period), uint32_t(((j % period) + period) % period), seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

uint8_t byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

TextureData makeWoodTexture(int size) {
    TextureData t{size, size, 4, std::vector<uint8_t>(size_t(size) * size_t(size) * 4)};
    constexpr int kBoards = 8;     // across the tile (x)
    constexpr int kPlankRows = 3;  // plank ends along z, staggered per board
    const float boardW = float(size) / kBoards;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int board = int(float(x) / boardW);
            const float inBoard = float(x) / boardW - float(board);
            // Planks: each board's joints shifted by its own offset.
            const float along = float(y) / float(size) * kPlankRows + rand01(uint32_t(board), 7, 3);
            const int plank = int(std::floor(along));
            const float inPlank = along - float(plank);
            const float tone = rand01(uint32_t(board), uint32_t(plank % kPlankRows), 11);
            // Grain: long streaks along z, a few slow waves, fine fibre.
            const float u = float(x) / float(size), v = float(y) / float(size);
            const float streak = noise(u * 64 + noise(u * 8, v * 4, 8, 5) * 3, v * 6, 64, 1);
            const float fibre = noise(u * 128, v * 24, 128, 2);
            float r = 0.80f + 0.07f * (tone - 0.5f), g = 0.55f + 0.06f * (tone - 0.5f), b = 0.32f + 0.05f * (tone - 0.5f);
            const float k = 0.88f + 0.16f * streak + 0.05f * (fibre - 0.5f);
            r *= k, g *= k, b *= k;
            // Dark hairlines between boards and at plank ends.
            const float gap = std::min(inBoard, 1 - inBoard) * boardW;
            const float end = std::min(inPlank, 1 - inPlank) * float(size) / kPlankRows;
            if (gap < 0.9f || end < 0.7f) r *= 0.62f, g *= 0.58f, b *= 0.55f;
            uint8_t* p = &t.pixels[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = byte(r), p[1] = byte(g), p[2] = byte(b), p[3] = 255;
        }
    return t;
}

TextureData makeGrainTexture(int size) {
    TextureData t{size, size, 1, std::vector<uint8_t>(size_t(size) * size_t(size))};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pebbles: the distance to the nearest jittered cell centre (cells tile).
            const float cells = 16;
            const float fx = float(x) / float(size) * cells, fy = float(y) / float(size) * cells;
            float best = 9;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const int cx = int(std::floor(fx)) + i, cy = int(std::floor(fy)) + j;
                    const auto wx = uint32_t((cx + 16) % 16), wy = uint32_t((cy + 16) % 16);
                    const float px = float(cx) + 0.2f + 0.6f * rand01(wx, wy, 21);
                    const float py = float(cy) + 0.2f + 0.6f * rand01(wx, wy, 22);
                    best = std::min(best, std::hypot(fx - px, fy - py));
                }
            // Domes bright on top, pits dark between them.
            t.pixels[size_t(y) * size_t(size) + size_t(x)] = byte(1.0f - 0.9f * best * best);
        }
    return t;
}

TextureData makeGlowTexture(int size) {
    TextureData t{size, size, 1, std::vector<uint8_t>(size_t(size) * size_t(size))};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (float(x) + 0.5f) / float(size) * 2 - 1, dy = (float(y) + 0.5f) / float(size) * 2 - 1;
            const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            // A hot core and a long soft falloff, exactly zero at the rim of the quad.
            const float v = (1 - r) * (1 - r) * (0.6f + 0.4f * std::exp(-r * r * 18));
            t.pixels[size_t(y) * size_t(size) + size_t(x)] = byte(v * 1.25f);
        }
    return t;
}

}  // namespace swish
