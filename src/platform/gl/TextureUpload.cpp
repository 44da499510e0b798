/*
 * Turns pixel arrays into GL textures and gives framebuffers a colour texture to draw into. A
 * sampled texture takes two steps: its levels are built on the CPU without touching GL, then
 * uploaded in order, so index 0 in the vector is mip level 0. A render target skips the first
 * step, as it starts without pixels. Both GL paths leave their texture bound, the upload on
 * whichever unit is active.
 */
#include "platform/gl/TextureUpload.h"

#include <algorithm>
#include <cstdint>

#include "platform/gl/GlFunctions.h"

namespace swish::gl {
namespace {

// Halves a square power-of-two texture with a box filter. Done here rather than by
// glGenerateMipmap, which on a software renderer costs more than the whole rest of start-up.
TextureData halve(const TextureData& t) {
    TextureData h{std::max(1, t.width / 2), std::max(1, t.height / 2), t.channels, {}};
    h.pixels.resize(size_t(h.width) * size_t(h.height) * size_t(t.channels));
    const auto n = size_t(t.channels);
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            for (size_t c = 0; c < n; ++c) {
                // Clamped for a side that is already 1: a 4x1 level halves to 2x1, and its row 1
                // reads row 0 again.
                auto at = [&](int px, int py) {
                    px = std::min(px, t.width - 1);
                    py = std::min(py, t.height - 1);
                    return int(t.pixels[(size_t(py) * size_t(t.width) + size_t(px)) * n + c]);
                };
                const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                // The 2 rounds to nearest: a sum of 6 gives 2, and four 255s give 1022 / 4 = 255,
                // still a byte.
                h.pixels[(size_t(y) * size_t(h.width) + size_t(x)) * n + c] = uint8_t((sum + 2) / 4);
            }
    return h;
}


}  // namespace

std::vector<TextureData> mipChain(TextureData t, bool mipmaps) {
    // Runs until both sides are 1, so 4x4 yields three levels: 4, 2, 1.
    std::vector<TextureData> levels{std::move(t)};
    while (mipmaps && (levels.back().width > 1 || levels.back().height > 1)) levels.push_back(halve(levels.back()));
    return levels;
}


unsigned uploadTexture(const std::vector<TextureData>& levels, bool repeat) {
    GLuint id = 0;
    GenTextures(1, &id);
    BindTexture(GL_TEXTURE_2D, id);
    // Rows are tightly packed; under the default alignment of 4, a one-channel level 2 wide would
    // be read as 4 bytes a row.
    PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < levels.size(); ++i) {
        const TextureData& d = levels[i];
        // Four channels are decoded from sRGB when sampled; anything else is read as one byte a
        // texel and stays as stored.
        if (d.channels == 4)
            TexImage2D(GL_TEXTURE_2D, GLint(i), GL_SRGB8_ALPHA8, d.width, d.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                           d.pixels.data());
        else
            TexImage2D(GL_TEXTURE_2D, GLint(i), GL_R8, d.width, d.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                           d.pixels.data());
    }
    const bool mipmaps = levels.size() > 1;
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size()) - 1);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return id;
}

bool colourTarget(unsigned framebuffer, unsigned texture, int unit, int width, int height, bool linear) {
    ActiveTexture(GL_TEXTURE0 + unsigned(unit));
    BindTexture(GL_TEXTURE_2D, texture);
    TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter wants mipmaps, which this single level lacks.
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The texture stays bound on its own unit; later binds go to unit 0.
    ActiveTexture(GL_TEXTURE0);
    BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace swish::gl
