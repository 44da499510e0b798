#include "platform/gl/Renderer.h"

#include <algorithm>
#include <string>

#include "platform/gl/GlFunctions.h"
#include "platform/gl/GlProgram.h"

// The window's UI as a layer of its own. Most frames of a match draw the HUD just as the last
// one did; on a software renderer its panels' soft edges and its labels' outlines cost about
// as much as the scene at half scale, where laying the finished layer over the frame costs a
// texel a pixel it covers.
namespace swish {
namespace {

constexpr int kTile = 32;  // pixels a side of the squares the layer is laid over in
constexpr int kUiLayerUnit = 8;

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
    gl::ActiveTexture(GL_TEXTURE0 + kUiLayerUnit);
    gl::BindTexture(GL_TEXTURE_2D, uiTex_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::ActiveTexture(GL_TEXTURE0);
    GLint target = 0;
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    gl::BindFramebuffer(GL_FRAMEBUFFER, uiFbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, uiTex_, 0);
    const bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    uiShown_.clear();
    uiW_ = ok ? width : 0;
    uiH_ = ok ? height : 0;
    return ok;
}

// recorded_ holds this frame's UI draws: drawn into the layer when they differ from what it
// holds, then the layer laid over the bound target.
void Renderer::drawUiLayer(int width, int height) {
    const float screen[16] = {2.0f / float(width), 0, 0, 0, 0, 2.0f / float(height), 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    GLint target = 0;
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    if (recorded_ != uiShown_) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, uiFbo_);
        gl::Viewport(0, 0, width, height);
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
                const BatchVertex* t = &r.vertices[i];
                const float x0 = std::min({t[0].x, t[1].x, t[2].x}), x1 = std::max({t[0].x, t[1].x, t[2].x});
                const float y0 = std::min({t[0].y, t[1].y, t[2].y}), y1 = std::max({t[0].y, t[1].y, t[2].y});
                const int c0 = std::max(int(x0) / kTile, 0), c1 = std::min(int(x1) / kTile, cols - 1);
                const int r0 = std::max(int(y0) / kTile, 0), r1 = std::min(int(y1) / kTile, rows - 1);
                for (int y = r0; y <= r1; ++y)
                    for (int x = c0; x <= c1; ++x) covered[size_t(y) * size_t(cols) + size_t(x)] = 1;
            }
            if (r.texture != boundTexture_) gl::BindTexture(GL_TEXTURE_2D, r.texture), boundTexture_ = r.texture;
            batch_ = r.vertices;
            stamps_ = r.stamps;
            flush(r.matrix.data(), r.blend);
        }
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
