#include "platform/gl/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/gl/GlFunctions.h"
#include "platform/gl/TextureUpload.h"
#include "platform/gl/GlProgram.h"

// The window's UI as a layer of its own. Most frames of a match draw the HUD just as the last
// one did; on a software renderer its panels' soft edges and its labels' outlines drawn afresh
// cost about a quarter of a frame at half scale, where laying the finished layer over the
// frame costs a texel a pixel it covers.
namespace swish {
namespace {

constexpr int kTile = 32;  // pixels a side of the squares the layer is laid over in

struct Box {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool empty() const { return x1 < x0; }
    void add(const Box& b) { x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0), x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1); }
};

template <class Vertex>
Box bounds(const Vertex* t, size_t n) {
    Box b;
    for (size_t i = 0; i < n; ++i) b.add({t[i].x, t[i].y, t[i].x, t[i].y});
    return b;
}

}  // namespace

bool Renderer::ensureUiLayer(int width, int height) {
    if (!uiLayerProgram_) {
        std::string unused;
        uiLayerProgram_ = gl::linkProgram(shaders::kBatchVertex, shaders::kUiLayerFragment, unused);
        if (!uiLayerProgram_) return false;
        uUiLayerMatrix_ = gl::GetUniformLocation(uiLayerProgram_, "uMatrix");
        gl::UseProgram(uiLayerProgram_);
        gl::Uniform1i(gl::GetUniformLocation(uiLayerProgram_, "uLayer"), kUiLayerUnit);
        gl::GenFramebuffers(1, &uiFbo_);
        gl::GenTextures(1, &uiTex_);
    }
    if (width == uiW_ && height == uiH_) return true;
    GLint target = 0;
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    const bool ok = gl::colourTarget(uiFbo_, uiTex_, kUiLayerUnit, width, height, false);
    gl::BindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    uiShown_.clear();
    uiCover_.clear();
    uiW_ = ok ? width : 0;
    uiH_ = ok ? height : 0;
    return ok;
}

// recorded_ holds this frame's UI draws: drawn into the layer where they differ from what it
// holds, then the layer laid over the bound target.
void Renderer::drawUiLayer(int width, int height) {
    const float screen[16] = {2.0f / float(width), 0, 0, 0, 0, 2.0f / float(height), 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    // The pixels where this frame draws differently from the layer: the triangles that
    // changed, where they were and are (a batch whose count of them changed, all of it), or
    // everything (a new layer holds nothing to keep).
    auto changed = [&] {
        const Box all{0, 0, float(width), float(height)};
        if (recorded_.size() != uiShown_.size()) return all;
        Box dirty;
        for (size_t i = 0; i < recorded_.size(); ++i) {
            const Recorded &a = recorded_[i], &b = uiShown_[i];
            if (a == b) continue;
            if (a.texture != b.texture || a.matrix != b.matrix || a.blend != b.blend || a.stamps != b.stamps ||
                a.vertices.size() != b.vertices.size()) {
                dirty.add(bounds(a.vertices.data(), a.vertices.size()));
                dirty.add(bounds(b.vertices.data(), b.vertices.size()));
                continue;
            }
            for (size_t k = 0; k + 2 < a.vertices.size(); k += 3)
                if (std::memcmp(&a.vertices[k], &b.vertices[k], 3 * sizeof a.vertices[k]) != 0) {
                    dirty.add(bounds(&a.vertices[k], 3));
                    dirty.add(bounds(&b.vertices[k], 3));
                }
        }
        return dirty;
    };
    GLint target = 0;
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    // The layer is drawn again only over what changed (a clock's digits, a bar filling):
    // scissored, every pixel there sees the same draws as a whole redraw would give it.
    const Box dirty = changed();
    if (!dirty.empty()) {
        const int x0 = std::clamp(int(std::floor(dirty.x0)) - 1, 0, width), y0 = std::clamp(int(std::floor(dirty.y0)) - 1, 0, height);
        const int x1 = std::clamp(int(std::ceil(dirty.x1)) + 1, 0, width), y1 = std::clamp(int(std::ceil(dirty.y1)) + 1, 0, height);
        gl::BindFramebuffer(GL_FRAMEBUFFER, uiFbo_);
        gl::Viewport(0, 0, width, height);
        gl::Enable(GL_SCISSOR_TEST);
        gl::Scissor(x0, y0, x1 - x0, y1 - y0);
        gl::ClearColor(0, 0, 0, 0);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        // Over nothing, what the draws leave is premultiplied colour with its coverage, which
        // lays over the frame as they would have blended onto it.
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const int cols = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
        std::vector<char> covered(size_t(cols) * size_t(rows), 0);
        for (const Recorded& r : recorded_) {
            // Every UI draw is in pixels (screen); a triangle marks the squares its bounds meet.
            for (size_t i = 0; i + 2 < r.vertices.size(); i += 3) {
                const Box b = bounds(&r.vertices[i], 3);
                const int c0 = std::clamp(int(std::floor(b.x0)) / kTile, 0, cols - 1), c1 = std::clamp(int(b.x1) / kTile, 0, cols - 1);
                const int r0 = std::clamp(int(std::floor(b.y0)) / kTile, 0, rows - 1), r1 = std::clamp(int(b.y1) / kTile, 0, rows - 1);
                for (int y = r0; y <= r1; ++y)
                    for (int x = c0; x <= c1; ++x) covered[size_t(y) * size_t(cols) + size_t(x)] = 1;
            }
            replay(r);
        }
        gl::Disable(GL_SCISSOR_TEST);
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        // The covered squares, a quad for each run of them along a row.
        uiCover_.clear();
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols;) {
                if (!covered[size_t(y) * size_t(cols) + size_t(x)]) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < cols && covered[size_t(y) * size_t(cols) + size_t(x)]) ++x;
                const float l = float(start * kTile), rt = float(std::min(x * kTile, width));
                const float b = float(y * kTile), tp = float(std::min((y + 1) * kTile, height));
                auto v = [](float px, float py) { return BatchVertex{px, py, 0, -1, -1, 1, 1, 1, 1}; };
                uiCover_.insert(uiCover_.end(), {v(l, b), v(rt, b), v(rt, tp), v(l, b), v(rt, tp), v(l, tp)});
            }
        uiShown_.swap(recorded_);
        gl::BindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    }
    recorded_.clear();
    if (uiCover_.empty()) return;
    gl::Viewport(0, 0, width, height);
    gl::BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    gl::UseProgram(uiLayerProgram_);
    gl::UniformMatrix4fv(uUiLayerMatrix_, 1, GL_FALSE, screen);
    gl::BindVertexArray(batchVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiCover_.size() * sizeof(BatchVertex)), uiCover_.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(uiCover_.size()));
    gl::BindVertexArray(0);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
}

}  // namespace swish
