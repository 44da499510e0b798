/*
 * Collects triangles in one vertex list on the CPU and sends them to GL in as few draws as it can.
 * The shape methods only append to batch_; flush uploads it and draws the whole batch with one
 * matrix, one blend, one texture and one set of outline stamps, so a caller has to flush before
 * any of these changes. useTexture does that itself for the texture. While recording_ is set,
 * flush stores the batch as a Recorded instead, and replay later loads it back and flushes it.
 */
#include "platform/gl/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/gl/GlFunctions.h"

// The one triangle batch every flat and blended layer fills, and its draw.
namespace swish {

void Renderer::triangle(Vec3 a, Vec3 b, Vec3 c, Color col) {
    for (Vec3 p : {a, b, c}) batch_.push_back({p.x, p.y, p.z, -1, -1, col.r, col.g, col.b, col.a});
}

// Corners go round in order and the split runs from bl to tr, so both triangles wind the same way.
void Renderer::quad(Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, Color col) {
    triangle(bl, br, tr, col);
    triangle(bl, tr, tl, col);
}

// right and up are half extents: with c.x = 10 and right.x = 2 the sprite spans x from 8 to 12.
void Renderer::sprite(Vec3 c, Vec3 right, Vec3 up, Color col) {
    if (col.a <= 0) return;
    auto v = [&](Vec3 p, float s, float t) { return BatchVertex{p.x, p.y, p.z, s, t, col.r, col.g, col.b, col.a}; };
    const BatchVertex bl = v(c - right - up, 0, 0), br = v(c + right - up, 1, 0);
    const BatchVertex tr = v(c + right + up, 1, 1), tl = v(c - right + up, 0, 1);
    batch_.insert(batch_.end(), {bl, br, tr, bl, tr, tl});
}

// A strip through `pts`, `widths[i]` wide at point i, turned to face the viewer (world) or
// flat on the screen (screen: points are pixels).
void Renderer::ribbon(const std::vector<Vec3>& pts, const std::vector<float>& widths, const std::vector<Color>& cols,
                      Vec3 toViewer, bool screen) {
    if (pts.size() < 2) return;
    // The direction at a point is taken between its two neighbours, so the segments meeting there
    // share one edge and leave no gap. For (0,0), (10,0), (10,10) on the screen, the middle
    // point's side is about (-0.71, 0.71). Where the length is near zero the strip narrows to
    // nothing instead of dividing by it.
    auto side = [&](size_t i) {
        const Vec3 d = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
        Vec3 s = screen ? Vec3{-d.y, d.x, 0} : cross(d, toViewer);
        const float len = s.length();
        return len > 1e-6f ? s / len : Vec3{0, 0, 0};
    };
    for (size_t i = 1; i < pts.size(); ++i) {
        const Vec3 s0 = side(i - 1) * (widths[i - 1] * 0.5f), s1 = side(i) * (widths[i] * 0.5f);
        const Color c0 = cols[i - 1], c1 = cols[i];
        auto v = [](Vec3 p, Color c) { return BatchVertex{p.x, p.y, p.z, -1, -1, c.r, c.g, c.b, c.a}; };
        const BatchVertex a = v(pts[i - 1] - s0, c0), b = v(pts[i - 1] + s0, c0);
        const BatchVertex d = v(pts[i] - s1, c1), e = v(pts[i] + s1, c1);
        batch_.insert(batch_.end(), {a, d, e, a, e, b});
    }
}

void Renderer::rect(const Affine& f, const Rect& r, Color col) {
    if (r.width <= 0 || r.height <= 0 || col.a <= 0) return;
    quad(f(r.x, r.y), f(r.x + r.width, r.y), f(r.x + r.width, r.y + r.height), f(r.x, r.y + r.height), col);
}

// clip is the area covered, r the shape itself. Each vertex carries its offset from r's centre, so
// cutting the quad down does not move or reshape the corners. The radius stops at the shorter half
// side: 30 on a 100 by 40 rectangle becomes 20.
void Renderer::shape(const Affine& f, const Rect& r, const Rect& clip, float radius, float soft, Color col) {
    if (clip.width <= 0 || clip.height <= 0 || col.a <= 0) return;
    const Vec2 mid = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    auto v = [&](float lx, float ly) {
        const Vec3 p = f(lx, ly);
        return BatchVertex{p.x, p.y, 0, -1, -1, col.r, col.g, col.b, col.a, lx - mid.x, ly - mid.y, hw, hh,
                           std::min(radius, std::min(hw, hh)), std::max(soft, 1e-3f)};
    };
    const BatchVertex bl = v(clip.x, clip.y), br = v(clip.x + clip.width, clip.y);
    const BatchVertex tr = v(clip.x + clip.width, clip.y + clip.height), tl = v(clip.x, clip.y + clip.height);
    batch_.insert(batch_.end(), {bl, br, tr, bl, tr, tl});
}

// d shifts the glyph in local units, before f. t runs against y, so the lower edge y0 takes t1.
void Renderer::glyph(const Affine& f, const GlyphQuad& q, Vec2 d, Color c) {
    auto v = [&](float x, float y, float s, float t) {
        Vec3 p = f(x + d.x, y + d.y);
        return BatchVertex{p.x, p.y, 0, s, t, c.r, c.g, c.b, c.a};
    };
    const BatchVertex bl = v(q.x0, q.y0, q.s0, q.t1), br = v(q.x1, q.y0, q.s1, q.t1);
    const BatchVertex tr = v(q.x1, q.y1, q.s1, q.t0), tl = v(q.x0, q.y1, q.s0, q.t0);
    batch_.insert(batch_.end(), {bl, br, tr, bl, tr, tl});
}

void Renderer::outlineGlyph(const Affine& f, const GlyphQuad& q, float reach, Color c) {
    // The uv runs on past the glyph at the glyph's own rate, so the stamps' offsets are the
    // same everywhere on the quad.
    const float su = (q.s1 - q.s0) / std::max(q.x1 - q.x0, 1e-6f), sv = (q.t1 - q.t0) / std::max(q.y1 - q.y0, 1e-6f);
    // A glyph 10 wide with s from 0.2 to 0.3 and a reach of 2 gets s from 0.18 to 0.32. Its own
    // bounds go along in the slots where shape() puts offset and half size.
    auto v = [&](float x, float y) {
        const Vec3 p = f(x, y);
        return BatchVertex{p.x, p.y, 0, q.s0 + (x - q.x0) * su, q.t1 - (y - q.y0) * sv, c.r, c.g, c.b, c.a,
                           q.s0, q.t0, q.s1, q.t1};
    };
    const float x0 = q.x0 - reach, y0 = q.y0 - reach, x1 = q.x1 + reach, y1 = q.y1 + reach;
    const BatchVertex bl = v(x0, y0), br = v(x1, y0), tr = v(x1, y1), tl = v(x0, y1);
    batch_.insert(batch_.end(), {bl, br, tr, bl, tr, tl});
}

// Untextured shapes draw with any texture bound, so only a change of atlas breaks a batch.
void Renderer::useTexture(unsigned texture) {
    if (texture == boundTexture_) return;
    // Before the bind, since the waiting vertices, or their record, belong to the old texture.
    // They are drawn with uiMatrix_, so a batch meant for another matrix must be flushed earlier.
    if (!batch_.empty()) flush(uiMatrix_);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    boundTexture_ = texture;
}

void Renderer::flush(const float matrix[16], Blend blend) {
    if (batch_.empty()) return;
    if (recording_) {
        Recorded r{boundTexture_, {}, blend, {}, {}};
        std::memcpy(r.matrix.data(), matrix, sizeof r.matrix);
        // Swapping with the record's empty vectors also leaves the batch empty for the next
        // shapes.
        r.vertices.swap(batch_);
        r.stamps.swap(stamps_);
        recorded_.push_back(std::move(r));
        return;
    }
    if (stamps_.empty()) {
        gl::UseProgram(batchProgram_);
        gl::UniformMatrix4fv(uMatrix_, 1, GL_FALSE, matrix);
    } else {
        assert(stamps_.size() % 3 == 0 && stamps_.size() <= size_t(3 * shaders::kMaxStamps));
        gl::UseProgram(outlineProgram_);
        gl::UniformMatrix4fv(uOutlineMatrix_, 1, GL_FALSE, matrix);
        gl::Uniform3fv(uOutlineStamps_, GLsizei(stamps_.size() / 3), stamps_.data());
        gl::Uniform1i(uOutlineCount_, GLint(stamps_.size() / 3));
    }
    // Both blends leave the target's alpha as it was. The normal one is put back after the draw,
    // because other batches do not set it.
    if (blend == Blend::Additive) gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    gl::BindVertexArray(batchVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(BatchVertex)), batch_.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
    gl::BindVertexArray(0);
    if (blend == Blend::Additive) gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    batch_.clear();
    stamps_.clear();
}

// Copies, so a record can be replayed again. What was waiting in batch_ is overwritten, so flush
// first.
void Renderer::replay(const Recorded& r) {
    if (r.texture != boundTexture_) gl::BindTexture(GL_TEXTURE_2D, r.texture), boundTexture_ = r.texture;
    batch_ = r.vertices;
    stamps_ = r.stamps;
    flush(r.matrix.data(), r.blend);
}

bool Renderer::Recorded::operator==(const Recorded& o) const {
    // The sizes are compared before the bytes, which keeps memcmp within both arrays.
    return texture == o.texture && matrix == o.matrix && blend == o.blend && stamps == o.stamps &&
           vertices.size() == o.vertices.size() &&
           std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(BatchVertex)) == 0;
}

}  // namespace swish
