#include "platform/gl/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "platform/gl/GlFunctions.h"
#include "platform/gl/Meshes.h"
#include "platform/gl/Shaders.h"
#include "platform/gl/Textures.h"

namespace swish {
namespace {

constexpr float kDisplayBake = 112;  // titles are drawn up to about this size; smaller text filters down
constexpr float kTextBake = 64;
constexpr int kShadowSize = 1024;
constexpr float kShadowHalf = 13;  // world units the shadow map covers either side of its centre
constexpr int kWantSamples = 4;
constexpr int kWoodUnit = 3, kGrainUnit = 4, kShadowUnit = 5, kFrameUnit = 6;
constexpr float kVignette = 0.55f;
constexpr float kFlameLife = 0.42f;  // scaled seconds a flame puff lives
constexpr float kSwipeLife = 0.22f;  // real seconds a swipe point lives

GLuint compile(GLenum kind, const char* body, std::string& error, const std::string& defines = {}) {
    GLuint s = gl::CreateShader(kind);
    const char* parts[] = {shaders::kHeader, defines.c_str(), body};
    gl::ShaderSource(s, 3, parts, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vertex, const char* fragment, std::string& error, const std::string& defines = {}) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error, defines);
    if (!fs) {
        gl::DeleteShader(vs);
        return 0;
    }
    GLuint p = gl::CreateProgram();
    gl::AttachShader(p, vs);
    gl::AttachShader(p, fs);
    gl::LinkProgram(p);
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader program does not link: ") + log;
        gl::DeleteProgram(p);
        return 0;
    }
    return p;
}

// Halves a square power-of-two texture with a box filter. Done here rather than by
// glGenerateMipmap, which on a software renderer costs more than the whole rest of start-up.
TextureData halve(const TextureData& t) {
    TextureData h{std::max(1, t.width / 2), std::max(1, t.height / 2), t.channels, {}};
    h.pixels.resize(size_t(h.width) * size_t(h.height) * size_t(t.channels));
    const auto n = size_t(t.channels);
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            for (size_t c = 0; c < n; ++c) {
                auto at = [&](int px, int py) {
                    px = std::min(px, t.width - 1);
                    py = std::min(py, t.height - 1);
                    return int(t.pixels[(size_t(py) * size_t(t.width) + size_t(px)) * n + c]);
                };
                const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                h.pixels[(size_t(y) * size_t(h.width) + size_t(x)) * n + c] = uint8_t((sum + 2) / 4);
            }
    return h;
}

// The picture and, for a mipmapped one, each smaller level down to one texel.
std::vector<TextureData> mipChain(TextureData t, bool mipmaps) {
    std::vector<TextureData> levels{std::move(t)};
    while (mipmaps && (levels.back().width > 1 || levels.back().height > 1)) levels.push_back(halve(levels.back()));
    return levels;
}

GLuint upload(const std::vector<TextureData>& levels, bool repeat) {
    GLuint id = 0;
    gl::GenTextures(1, &id);
    gl::BindTexture(GL_TEXTURE_2D, id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < levels.size(); ++i) {
        const TextureData& d = levels[i];
        if (d.channels == 4)
            gl::TexImage2D(GL_TEXTURE_2D, GLint(i), GL_SRGB8_ALPHA8, d.width, d.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                           d.pixels.data());
        else
            gl::TexImage2D(GL_TEXTURE_2D, GLint(i), GL_R8, d.width, d.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                           d.pixels.data());
    }
    const bool mipmaps = levels.size() > 1;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size()) - 1);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return id;
}

// Deterministic pseudo-random value in 0..1 for particle i of an effect.
float hash01(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return float(h >> 8) / float(1u << 24);
}

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
Color mixColor(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

int lookOf(const std::string& look) {
    using namespace shaders;
    if (look.empty()) return kPlain;
    if (look == "ball") return kBall;
    if (look == "floor") return kFloor;
    if (look == "board") return kBoard;
    if (look == "wall") return kWall;
    if (look == "metal") return kMetal;
    if (look == "fireball") return kFire;
    if (look == "ceiling") return kCeiling;
    return kPlain;
}

bool isBall(int look) { return look == shaders::kBall || look == shaders::kFire; }

// A light looking along -toLight at `centre`, seeing `half` units either side (column-major).
Mat4 lightMatrix(Vec3 centre, Vec3 toLight, float half) {
    const Vec3 f = toLight * -1.0f;
    const Vec3 r = cross(Vec3{0, 1, 0}, f).normalized();
    const Vec3 u = cross(f, r);
    const Vec3 eye = centre + toLight * 40.0f;
    Mat4 view;
    const Vec3 rows[3] = {r, u, f};
    for (int i = 0; i < 3; ++i) {
        view.at(i, 0) = rows[i].x;
        view.at(i, 1) = rows[i].y;
        view.at(i, 2) = rows[i].z;
        view.at(i, 3) = -dot(rows[i], eye);
    }
    // Depth runs along +f from 1 to 80 units from the eye.
    Mat4 ortho;
    ortho.at(0, 0) = 1 / half;
    ortho.at(1, 1) = 1 / half;
    ortho.at(2, 2) = 2.0f / 79.0f;
    ortho.at(2, 3) = -81.0f / 79.0f;
    return ortho * view;
}

}  // namespace

void Renderer::Trail::add(Vec3 p, float t, float minStep) {
    if (!points.empty() && distance(points.back(), p) < minStep) {
        points.back() = p;
        times.back() = t;
        return;
    }
    points.push_back(p);
    times.push_back(t);
}

void Renderer::Trail::expire(float now, float life) {
    size_t keep = 0;
    while (keep < times.size() && now - times[keep] > life) ++keep;
    points.erase(points.begin(), points.begin() + ptrdiff_t(keep));
    times.erase(times.begin(), times.begin() + ptrdiff_t(keep));
}

Renderer::~Renderer() {
    if (!batchProgram_) return;  // never initialised: no GL calls without a context
    for (auto& levels : meshes_)
        for (auto& m : levels) {
            gl::DeleteVertexArrays(1, &m.vao);
            gl::DeleteBuffers(1, &m.vbo);
            gl::DeleteBuffers(1, &m.ibo);
        }
    gl::DeleteVertexArrays(1, &batchVao_);
    gl::DeleteBuffers(1, &batchVbo_);
    for (auto& f : faces_) gl::DeleteTextures(1, &f.texture);
    for (unsigned* t : {&woodTex_, &grainTex_, &glowTex_, &shadowTex_, &frameColorTex_}) gl::DeleteTextures(1, t);
    gl::DeleteVertexArrays(1, &resolveVao_);
    gl::DeleteProgram(resolveProgram_);
    for (unsigned* rb : {&frameColor_, &frameDepth_, &resolveColor_}) gl::DeleteRenderbuffers(1, rb);
    for (unsigned* fb : {&frameFbo_, &resolveFbo_, &shadowFbo_}) gl::DeleteFramebuffers(1, fb);
    for (const MeshProgram& p : looks_) gl::DeleteProgram(p.id);
    gl::DeleteProgram(shadowProgram_);
    gl::DeleteProgram(ballShadowProgram_);
    gl::DeleteProgram(batchProgram_);
}

Renderer::Prepared Renderer::prepare() {
    Prepared p;
    p.wood = mipChain(makeWoodTexture(), true);
    p.grain = mipChain(makeGrainTexture(), true);
    p.glow = mipChain(makeGlowTexture(), false);
    // The faces: each its own atlas. A missing face falls back to DejaVu.
    const std::pair<const char*, float> wanted[3] = {
        {kDisplayFontPath, kDisplayBake}, {kTextFontPath, kTextBake}, {kUiFontPath, kTextBake}};
    for (size_t i = 0; i < p.fonts.size(); ++i) {
        std::string fontError;
        if (!p.fonts[i].load(wanted[i].first, wanted[i].second, fontError))
            p.missing += (p.missing.empty() ? "" : "; ") + fontError;
    }
    return p;
}

bool Renderer::init(std::string& error, std::string& warning, bool keepFrames, Prepared* prepared) {
    keepFrames_ = keepFrames;
    for (int look = 0; look < shaders::kLookCount; ++look) {
        MeshProgram& p = looks_[size_t(look)];
        p.id = link(shaders::kMeshVertex, shaders::kMeshFragment, error, "#define LOOK " + std::to_string(look) + "\n");
        if (!p.id) return false;
        auto at = [&](const char* name) { return gl::GetUniformLocation(p.id, name); };
        p.model = at("uModel");
        p.viewProj = at("uViewProj");
        p.lightViewProj = at("uLightViewProj");
        p.normal = at("uNormalMatrix");
        p.color = at("uColor");
        p.scale = at("uScale");
        p.eye = at("uEye");
        p.toLight = at("uToLight");
        p.lightColor = at("uLightColor");
        p.sky = at("uSky");
        p.ground = at("uGround");
        p.fogColor = at("uFogColor");
        p.fog = at("uFog");
        p.viewport = at("uViewport");
        p.time = at("uTime");
        p.dim = at("uDim");
        p.court = at("uCourt");
        p.shadowMap = at("uShadowMap");
        p.wood = at("uWood");
        p.grain = at("uGrain");
        // Every sampler on its own unit, for good: WebGL rejects a draw while a program's
        // shadow sampler still points at a unit holding a colour texture.
        gl::UseProgram(p.id);
        gl::Uniform1i(p.wood, kWoodUnit);
        gl::Uniform1i(p.grain, kGrainUnit);
        gl::Uniform1i(p.shadowMap, kShadowUnit);
    }
    GLuint shadow = link(shaders::kShadowVertex, shaders::kShadowFragment, error);
    GLuint batch = shadow ? link(shaders::kBatchVertex, shaders::kBatchFragment, error) : 0;
    GLuint ballShadow = batch ? link(shaders::kBallShadowVertex, shaders::kBallShadowFragment, error) : 0;
    if (!ballShadow) {
        for (GLuint p : {shadow, batch})
            if (p) gl::DeleteProgram(p);
        return false;
    }
    ballShadowProgram_ = ballShadow;
    uBallShadowMatrix_ = gl::GetUniformLocation(ballShadow, "uMatrix");
    uBallShadowLight_ = gl::GetUniformLocation(ballShadow, "uToLight");
    shadowProgram_ = shadow;
    batchProgram_ = batch;
    uShadowModel_ = gl::GetUniformLocation(shadow, "uModel");
    uShadowLight_ = gl::GetUniformLocation(shadow, "uLightViewProj");
    uMatrix_ = gl::GetUniformLocation(batch, "uMatrix");
    uAtlas_ = gl::GetUniformLocation(batch, "uAtlas");
    gl::UseProgram(batch);
    gl::Uniform1i(uAtlas_, 0);
    gl::UseProgram(0);

    // The unit shapes at each level of detail, uploaded once.
    for (int i = 0; i < int(meshes_.size()); ++i)
        for (int lod = 0; lod < kLodCount; ++lod) {
        const auto shape = static_cast<MeshShape>(i);
        if (lod > 0 && (shape == MeshShape::Cube || shape == MeshShape::Plane)) break;
        MeshData data = makeMesh(shape, kLodSegments[lod]);
        Mesh& m = meshes_[size_t(i)][size_t(lod)];
        gl::GenVertexArrays(1, &m.vao);
        gl::BindVertexArray(m.vao);
        gl::GenBuffers(1, &m.vbo);
        gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                       GL_STATIC_DRAW);
        gl::GenBuffers(1, &m.ibo);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                       data.indices.data(), GL_STATIC_DRAW);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        gl::EnableVertexAttribArray(1);
        m.count = int(data.indices.size());
        }

    gl::GenVertexArrays(1, &batchVao_);
    gl::BindVertexArray(batchVao_);
    gl::GenBuffers(1, &batchVbo_);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    const auto stride = GLsizei(sizeof(BatchVertex));
    auto attrib = [&](GLuint index, GLint n, size_t floatOffset) {
        gl::VertexAttribPointer(index, n, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<const void*>(floatOffset * sizeof(float)));
        gl::EnableVertexAttribArray(index);
    };
    attrib(0, 3, 0);
    attrib(1, 2, 3);
    attrib(2, 4, 5);
    attrib(3, 4, 9);
    attrib(4, 2, 13);
    gl::BindVertexArray(0);

    Prepared ready = prepared ? std::move(*prepared) : prepare();
    woodTex_ = upload(ready.wood, true);
    grainTex_ = upload(ready.grain, true);
    glowTex_ = upload(ready.glow, false);
    for (size_t i = 0; i < faces_.size(); ++i) {
        faces_[i].font = std::move(ready.fonts[i]);
        const Font& f = faces_[i].font;
        if (!f.loaded()) continue;
        TextureData t{f.atlasWidth(), f.atlasHeight(), 1, {}};
        t.pixels = f.atlas();
        faces_[i].texture = upload({t}, false);
    }
    if (!faces_[2].font.loaded()) warning = ready.missing + "; labels will not be drawn";
    else if (!ready.missing.empty()) warning = ready.missing + "; labels use DejaVu Sans instead";

   
    // The shadow map: depth compared in the sampler, so one fetch filters four texels.
    gl::GenTextures(1, &shadowTex_);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::GenFramebuffers(1, &shadowFbo_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum none = GL_NONE;
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    const bool shadowOk = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadowOk) {
        error = "the shadow map framebuffer is incomplete";
        return false;
    }
    GLint maxSamples = 0;
    gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples_ = std::min(kWantSamples, int(maxSamples));
#ifndef __EMSCRIPTEN__
    if (samples_ > 1) {
        // Without it the frame is blitted, as on the web: slower to start, the same picture.
        std::string unused;
        resolveProgram_ = link(shaders::kResolveVertex, shaders::kResolveFragment, unused,
                               "#define SAMPLES " + std::to_string(samples_) + "\n");
        if (resolveProgram_) {
            gl::UseProgram(resolveProgram_);
            gl::Uniform1i(gl::GetUniformLocation(resolveProgram_, "uFrame"), kFrameUnit);
            gl::UseProgram(0);
            gl::GenVertexArrays(1, &resolveVao_);
            gl::GenTextures(1, &frameColorTex_);
        }
    }
#endif
    return true;
}

// The frame we draw into: multisampled colour and depth, resolved onto the window at the end.
bool Renderer::ensureFrame(int width, int height) {
    if (frameFbo_ && width == frameW_ && height == frameH_) return true;
    if (!frameFbo_) {
        gl::GenFramebuffers(1, &frameFbo_);
        gl::GenRenderbuffers(1, &frameColor_);
        gl::GenRenderbuffers(1, &frameDepth_);
    }
    for (int samples : {samples_, 0}) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
        colorIsTexture_ = false;
#ifndef __EMSCRIPTEN__
        if (samples > 1 && resolveProgram_) {
            gl::ActiveTexture(GL_TEXTURE0 + kFrameUnit);
            gl::BindTexture(GL_TEXTURE_2D_MULTISAMPLE, frameColorTex_);
            gl::TexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, width, height, GL_TRUE);
            gl::ActiveTexture(GL_TEXTURE0);
            gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, frameColorTex_, 0);
            colorIsTexture_ = true;
        }
#endif
        if (!colorIsTexture_) {
            gl::BindRenderbuffer(GL_RENDERBUFFER, frameColor_);
            gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
            gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor_);
        }
        gl::BindRenderbuffer(GL_RENDERBUFFER, frameDepth_);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameDepth_);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            samples_ = samples;
            frameW_ = width;
            frameH_ = height;
            haveFrame_ = false;
            return !keepFrames_ || ensureKeptFrame(width, height);
        }
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
}

// A single-sampled copy of the finished frame, UI included, for screenshots.
bool Renderer::ensureKeptFrame(int width, int height) {
    if (!resolveFbo_) {
        gl::GenFramebuffers(1, &resolveFbo_);
        gl::GenRenderbuffers(1, &resolveColor_);
    }
    gl::BindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl::BindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    const bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

void Renderer::draw(Engine& e, int width, int height, Color cover) {
    if (!ensureFrame(width, height)) return;
    const double now = e.time().timeAsDouble();
    const float dt = lastTime_ < 0 ? 0.0f : float(std::max(0.0, now - lastTime_));
    lastTime_ = now;
    ++drawCount_;
    // The arena's lights dim while the game runs in slow motion, so the fire ball owns the screen.
    const float wantDim = e.time().timeScale() < 0.99f ? 0.55f : 1.0f;
    dim_ += (wantDim - dim_) * std::min(1.0f, e.time().unscaledDeltaTime() * 4);

    gl::ActiveTexture(GL_TEXTURE0);
    boundTexture_ = 0;
    Camera* cam = Camera::main(e);
    gatherBalls(e);
    if (cam) drawShadowMap(e);

    gl::BindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    gl::Viewport(0, 0, width, height);
    const Color bg = cam ? cam->background : Color::black();
    gl::ClearColor(bg.r, bg.g, bg.b, 1);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    if (cam) {
        float view[16], proj[16];
        cam->viewMatrix(view);
        cam->projectionMatrix(proj);
        Mat4 v, p;
        std::memcpy(v.m, view, sizeof view);
        std::memcpy(p.m, proj, sizeof proj);
        const Mat4 viewProj = p * v;
        gl::Enable(GL_DEPTH_TEST);
        gl::DepthFunc(GL_LEQUAL);
        drawMeshes(e, *cam, viewProj, p, width, height);
        gl::DepthMask(GL_FALSE);  // net and effects blend over the meshes without hiding each other
        drawBallShadows(viewProj);
        drawNets(e, *cam, viewProj, dt);
        drawEffects(e, *cam, viewProj);
        gl::DepthMask(GL_TRUE);
    }

    gl::Disable(GL_DEPTH_TEST);

    // The 3D picture is resolved here; the flat layers over it (the swipe trail, the UI, the
    // fade cover) draw their own soft edges, so they blend once a pixel instead of once a
    // sample. A kept frame is finished off-screen and copied onto the window.
    const unsigned target = keepFrames_ ? resolveFbo_ : 0;
    resolveFrame(target, width, height);
    drawSwipe(e, width, height);
    drawUi(e, width, height);
    if (cover.a > 0) {
        rect(Affine{}, {0, 0, float(width), float(height)}, cover);
        const float screen[16] = {2.0f / float(width), 0, 0, 0, 0, 2.0f / float(height), 0, 0,
                                  0, 0, 1, 0, -1, -1, 0, 1};
        flush(screen);
    }
    if (keepFrames_) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    haveFrame_ = true;
}

void Renderer::resolveFrame(unsigned target, int width, int height) {
    if (!colorIsTexture_) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        gl::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl::BindFramebuffer(GL_FRAMEBUFFER, target);
        return;
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, target);
    gl::Disable(GL_BLEND);
    gl::UseProgram(resolveProgram_);
    gl::BindVertexArray(resolveVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::BindVertexArray(0);
    gl::Enable(GL_BLEND);
}

bool Renderer::readFrame(std::vector<uint8_t>& rgb, int& width, int& height) {
    if (!haveFrame_ || !keepFrames_) return false;
    width = frameW_;
    height = frameH_;
    gl::BindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL rows run bottom-up, images top-down; the alpha channel is dropped.
    rgb.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = rgba.data() + size_t(height - 1 - y) * size_t(width) * 4;
        uint8_t* d = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, s += 4, d += 3) std::memcpy(d, s, 3);
    }
    return true;
}

void Renderer::gatherBalls(Engine& e) {
    balls_.clear();
    floorTop_.reset();
    fireBalls_.clear();
    netBalls_.clear();
    const float dt = e.time().deltaTime();
    for (auto it = movers_.begin(); it != movers_.end();) it = it->second.seen ? (it->second.seen = false, ++it) : movers_.erase(it);
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        const MeshRenderer* mr = obj->getComponent<MeshRenderer>();
        if (mr && mr->look == "floor" && !floorTop_)
            floorTop_ = obj->position().y + 0.5f * std::fabs(obj->lossyScale().y);  // an upright box
        if (!mr || mr->shape != MeshShape::Sphere) continue;
        const Vec3 p = obj->position();
        const float radius = 0.5f * std::fabs(obj->lossyScale().x);
        // Every sphere's shadows fall on the floor; only balls swing the net.
        balls_.push_back({p, radius});
        const int look = lookOf(mr->look);
        if (!isBall(look)) continue;
        Mover& m = movers_[obj->instanceId()];
        if (m.last.x != 0 || m.last.y != 0 || m.last.z != 0) m.velocity = dt > 0 ? (p - m.last) / dt : m.velocity;
        m.last = p;
        m.seen = true;
        netBalls_.push_back({p, radius, m.velocity});
        if (look == shaders::kFire) fireBalls_.push_back(obj.get());
    }
}

// Each sphere above the floor darkens a quad of it: its contact shadow straight below, out to
// where it fades under a percent, and its shadow from the key light further along.
void Renderer::drawBallShadows(const Mat4& viewProj) {
    if (!floorTop_ || balls_.empty()) return;
    const float y = *floorTop_;
    const Vec3 l = lighting::kToLight;
    for (const Sphere& s : balls_) {
        const float h = s.centre.y - y, r = s.radius;
        if (h < r * 0.5f) continue;  // sunk into the floor
        const float contact = std::min(std::cbrt(160 * r * r * h), 5.0f);
        const Vec3 sun = s.centre - l * (h / l.y);
        const float reach = (r * 1.15f + 0.04f * h / l.y) / l.y;
        const float x0 = std::min(s.centre.x - contact, sun.x - reach), x1 = std::max(s.centre.x + contact, sun.x + reach);
        const float z0 = std::min(s.centre.z - contact, sun.z - reach), z1 = std::max(s.centre.z + contact, sun.z + reach);
        auto v = [&](float x, float z) {
            return BatchVertex{x, y, z, -1, -1, 1, 1, 1, 1, s.centre.x, s.centre.y, s.centre.z, r};
        };
        const BatchVertex a = v(x0, z0), b = v(x1, z0), c = v(x1, z1), d = v(x0, z1);
        batch_.insert(batch_.end(), {a, b, c, a, c, d});
    }
    if (batch_.empty()) return;
    gl::UseProgram(ballShadowProgram_);
    gl::UniformMatrix4fv(uBallShadowMatrix_, 1, GL_FALSE, viewProj.m);
    gl::Uniform3fv(uBallShadowLight_, 1, &l.x);
    gl::BlendFunc(GL_DST_COLOR, GL_ZERO);
    // Lifted towards the viewer so the floor under it passes the depth test.
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(-1.0f, -4.0f);
    gl::BindVertexArray(batchVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(BatchVertex)), batch_.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
    gl::BindVertexArray(0);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    batch_.clear();
}

void Renderer::drawShadowMap(Engine& e) {
    Camera* cam = Camera::main(e);
    // Centred on the floor a little ahead of the camera, snapped to whole texels so the
    // shadows' edges do not crawl as the camera glides.
    Vec3 ahead = cam->object().position() + cam->object().forward() * 8.0f;
    ahead.y = 0;
    const float texel = 2 * kShadowHalf / kShadowSize;
    ahead.x = std::round(ahead.x / texel) * texel;
    ahead.z = std::round(ahead.z / texel) * texel;
    lightViewProj_ = lightMatrix(ahead, lighting::kToLight, kShadowHalf);

    // The casters: everything but what receives (the court and the arena), the spheres (their
    // shadows are worked out on the floor) and the net (none worth its cost). The map is drawn
    // again only when one of them, or the light's view, has moved.
    casters_.clear();
    std::vector<float> key(lightViewProj_.m, lightViewProj_.m + 16);
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        for (MeshRenderer* mr : obj->getComponents<MeshRenderer>()) {
            const int look = lookOf(mr->look);
            if (look == shaders::kFloor || look == shaders::kWall || look == shaders::kCeiling ||
                mr->shape == MeshShape::Sphere || mr->look == "net")
                continue;
            const Mat4 model = Mat4::trs(obj->position(), obj->rotation(), obj->lossyScale());
            key.insert(key.end(), model.m, model.m + 16);
            key.push_back(float(mr->shape));
            casters_.push_back({&mesh(mr->shape, roundRadius(*obj, mr->shape) / texel), model});
        }
    }
    if (key == shadowKey_) return;
    shadowKey_ = std::move(key);

    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::Viewport(0, 0, kShadowSize, kShadowSize);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.5f, 3.0f);
    gl::UseProgram(shadowProgram_);
    gl::UniformMatrix4fv(uShadowLight_, 1, GL_FALSE, lightViewProj_.m);
    for (const Caster& c : casters_) {
        gl::UniformMatrix4fv(uShadowModel_, 1, GL_FALSE, c.model.m);
        gl::BindVertexArray(c.mesh->vao);
        gl::DrawElements(GL_TRIANGLES, c.mesh->count, GL_UNSIGNED_INT, nullptr);
    }
    gl::BindVertexArray(0);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
}

const Renderer::Mesh& Renderer::mesh(MeshShape shape, float radius) const {
    const auto& levels = meshes_[size_t(std::clamp(int(shape), 0, int(meshes_.size()) - 1))];
    if (shape == MeshShape::Cube || shape == MeshShape::Plane) return levels[0];
    return levels[size_t(lodFor(radius))];
}

// A cylinder and a torus are round about their y axis; a sphere every way.
float Renderer::roundRadius(const SceneObject& o, MeshShape shape) {
    const Vec3 s = o.lossyScale();
    const float across = std::max(std::fabs(s.x), std::fabs(s.z));
    return 0.5f * (shape == MeshShape::Sphere ? std::max(across, std::fabs(s.y)) : across);
}

void Renderer::drawMeshes(Engine& e, const Camera& cam, const Mat4& viewProj, const Mat4& proj, int width,
                          int height) {
    const Vec3 eye = cam.object().position();
    // Column-major: m[5] scales y to clip space, m[11] is -1 for a perspective projection.
    const bool perspective = proj.m[11] != 0;
    const float pixelsPerUnit = std::fabs(proj.m[5]) * 0.5f * float(height);
    const std::array<float, 3> viewport{1.0f / float(width), 1.0f / float(height), kVignette};
    for (const MeshProgram& p : looks_) {
        gl::UseProgram(p.id);
        gl::UniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
        gl::UniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, lightViewProj_.m);
        gl::Uniform3fv(p.eye, 1, &eye.x);
        gl::Uniform3fv(p.toLight, 1, &lighting::kToLight.x);
        gl::Uniform3fv(p.lightColor, 1, &lighting::kLightColor.x);
        gl::Uniform3fv(p.sky, 1, &lighting::kSky.x);
        gl::Uniform3fv(p.ground, 1, &lighting::kGround.x);
        gl::Uniform3fv(p.fogColor, 1, &lighting::kFog.x);
        gl::Uniform2f(p.fog, lighting::kFogStart, lighting::kFogDensity);
        gl::Uniform3fv(p.viewport, 1, viewport.data());
        gl::Uniform1f(p.time, float(e.time().realtimeAsDouble()));
        gl::Uniform1f(p.dim, dim_);
    }
    gl::ActiveTexture(GL_TEXTURE0 + kWoodUnit);
    gl::BindTexture(GL_TEXTURE_2D, woodTex_);
    gl::ActiveTexture(GL_TEXTURE0 + kGrainUnit);
    gl::BindTexture(GL_TEXTURE_2D, grainTex_);
    gl::ActiveTexture(GL_TEXTURE0 + kShadowUnit);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
    gl::ActiveTexture(GL_TEXTURE0);

    // The court is painted from the backboard: the basket in front of it, the baseline behind.
    std::array<float, 4> court{0, 1, 2, 7.6f};
    items_.clear();
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        for (MeshRenderer* mr : obj->getComponents<MeshRenderer>()) {
            if (mr->look == "net") continue;
            const int look = lookOf(mr->look);
            if (look == shaders::kBoard) {
                const Vec3 b = obj->position();
                court = {b.x, b.z - 1.17f, b.z + 0.95f, 7.6f};
            }
            // Near things first, the big surfaces after them: the software rasteriser then
            // skips shading what they hide.
            float depth = distance(obj->position(), eye);
            if (look == shaders::kFloor) depth += 1e5f;
            if (look == shaders::kWall || look == shaders::kCeiling) depth += 2e5f;
            items_.push_back({mr, depth});
        }
    }
    for (const MeshProgram& p : looks_) {
        gl::UseProgram(p.id);
        gl::Uniform4fv(p.court, 1, court.data());
    }
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });

    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    unsigned program = 0;
    for (const DrawItem& it : items_) {
        const SceneObject& obj = it.mr->object();
        const Vec3 s = obj.lossyScale();
        if (std::fabs(s.x) < 1e-8f || std::fabs(s.y) < 1e-8f || std::fabs(s.z) < 1e-8f) continue;
        const Quat q = obj.rotation();
        const Mat4 model = Mat4::trs(obj.position(), q, s);
        // Inverse transpose of rotation x scale: rotation x inverse scale.
        const Vec3 ax = q * Vec3::right(), ay = q * Vec3::up(), az = q * Vec3::forward();
        const Vec3 nx = ax / s.x, ny = ay / s.y, nz = az / s.z;
        const float normal[9] = {nx.x, nx.y, nx.z, ny.x, ny.y, ny.z, nz.x, nz.y, nz.z};
        const Color authored = it.mr->drawColor();
        const Color c{lighting::toLinear(authored.r), lighting::toLinear(authored.g), lighting::toLinear(authored.b),
                      authored.a};
        const MeshProgram& p = looks_[size_t(lookOf(it.mr->look))];
        if (p.id != program) gl::UseProgram(program = p.id);
        gl::UniformMatrix4fv(p.model, 1, GL_FALSE, model.m);
        gl::UniformMatrix3fv(p.normal, 1, GL_FALSE, normal);
        gl::Uniform4fv(p.color, 1, &c.r);
        const Vec3 size{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
        gl::Uniform3fv(p.scale, 1, &size.x);
        // A plane is seen from both sides; a mirrored object winds the other way round. The
        // camera looks down +z, so counter-clockwise from outside is clockwise on the screen.
        const bool plane = it.mr->shape == MeshShape::Plane;
        if (plane) gl::Disable(GL_CULL_FACE);
        gl::FrontFace(s.x * s.y * s.z < 0 ? GL_CCW : GL_CW);
        // How many pixels the outline's radius spans (an orthographic camera does not shrink it).
        const float r = roundRadius(obj, it.mr->shape), far = std::max(distance(obj.position(), eye) - r, 0.05f);
        const float pixels = r * pixelsPerUnit / (perspective ? far : 1.0f);
        const Mesh& m = mesh(it.mr->shape, pixels);
        gl::BindVertexArray(m.vao);
        gl::DrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        if (plane) gl::Enable(GL_CULL_FACE);
    }
    gl::FrontFace(GL_CCW);
    gl::Disable(GL_CULL_FACE);
    gl::BindVertexArray(0);
}

void Renderer::drawNets(Engine& e, const Camera& cam, const Mat4& viewProj, float dt) {
    const Vec3 eye = cam.object().position();
    std::vector<Vec3> pts(2);
    std::vector<float> widths(2, 0.035f);
    std::vector<Color> cols(2);
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        const MeshRenderer* mr = obj->getComponent<MeshRenderer>();
        if (!mr || mr->look != "net") continue;
        Net& entry = nets_[obj->instanceId()];
        entry.seen = drawCount_;
        NetSim& net = entry.sim;
        const SceneObject* o = obj.get();
        net.step(dt, [o](Vec3 p) { return o->transformPoint(p); }, netBalls_);
        const Color base = mr->drawColor();
        for (int r = 0; r < NetSim::kRows; ++r)
            for (int c = 0; c < NetSim::kColumns; ++c) {
                const Vec3 a = net.knot(r, c);
                const int next = r % 2 == 0 ? c - 1 : c + 1;
                // Lower strands sit in the net's own shade.
                const float k = 1.0f - 0.35f * float(r) / float(NetSim::kRows);
                cols[0] = cols[1] = scaled(base, k);
                for (const Vec3& b : {net.knot(r + 1, c), net.knot(r + 1, next)}) {
                    pts[0] = a;
                    pts[1] = b;
                    ribbon(pts, widths, cols, (eye - a).normalized(), false);
                }
            }
    }
    std::erase_if(nets_, [&](const auto& kv) { return kv.second.seen != drawCount_; });
    flush(viewProj.m);
}

void Renderer::drawEffects(Engine& e, const Camera& cam, const Mat4& viewProj) {
    const Vec3 right = cam.object().right(), up = cam.object().up(), eye = cam.object().position();
    const float now = e.time().time();
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        // Sprites: an unlit quad in the object's own x-y plane.
        for (SpriteRenderer* sr : obj->getComponents<SpriteRenderer>())
            quad(obj->transformPoint({-0.5f, -0.5f, 0}), obj->transformPoint({0.5f, -0.5f, 0}),
                 obj->transformPoint({0.5f, 0.5f, 0}), obj->transformPoint({-0.5f, 0.5f, 0}), sr->color);
    }
    flush(viewProj.m);

    // Everything below glows: additive soft sprites.
    useTexture(glowTex_);
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        // Particle bursts: a flash, then sparks flying out, falling a little and fading.
        for (ParticleSystem* ps : obj->getComponents<ParticleSystem>()) {
            if (!ps->isPlaying() || ps->duration <= 0) continue;
            const float age = ps->age(), t = mathf::clamp01(age / ps->duration);
            const Vec3 origin = obj->position();
            const auto seed = static_cast<uint32_t>(ps->instanceId());
            const Color hot = mixColor(ps->color, Color::white(), 0.6f);
            // The flash: a white-hot bloom at the rim that swells and dies in a quarter second.
            if (age < 0.25f) {
                const float f = 1 - age / 0.25f, size = 0.8f + 2.6f * (1 - f * f);
                sprite(origin, right * size, up * size, withAlpha(hot, f));
                sprite(origin, right * size * 0.45f, up * size * 0.45f, withAlpha(Color::white(), f));
            }
            for (int i = 0; i < ps->count; ++i) {
                const auto k = static_cast<uint32_t>(i) * 3;
                const float z = 2 * hash01(seed, k) - 1, a = 2 * mathf::kPi * hash01(seed, k + 1);
                const float rxy = std::sqrt(std::max(0.0f, 1 - z * z));
                const Vec3 dir = (Vec3{rxy * std::cos(a), rxy * std::sin(a), z} + Vec3{0, 0.6f, 0}).normalized();
                const float speed = ps->speed * (0.5f + 0.5f * hash01(seed, k + 2));
                auto at = [&](float s) {
                    return origin + dir * (speed * s * (1 - 0.5f * mathf::clamp01(s / ps->duration))) +
                           Vec3{0, -1.5f * s * s, 0};
                };
                const float fade = (1 - t) * (1 - t);
                const float h = 0.28f * (1 - 0.6f * t);
                const Vec3 c = at(age);
                sprite(c, right * h, up * h, withAlpha(mixColor(hot, ps->color, t), fade));
                // A streak behind each spark, the way fast light smears.
                std::vector<Vec3> pts = {at(std::max(0.0f, age - 0.1f)), c};
                ribbon(pts, {0.0f, h * 0.5f}, {withAlpha(ps->color, 0), withAlpha(hot, fade)}, (eye - c).normalized(),
                       false);
            }
        }
    }

    // The fire ball: a halo, a trail of flame puffs shrinking and reddening, and sparks.
    for (const SceneObject* ball : fireBalls_) {
        const Vec3 p = ball->position();
        const float radius = 0.5f * std::fabs(ball->lossyScale().x);
        Trail& trail = flames_[ball->instanceId()];
        trail.seen = drawCount_;
        trail.add(p, now, radius * 0.25f);
        trail.expire(now, kFlameLife);
        const auto seed = static_cast<uint32_t>(ball->instanceId());
        for (size_t i = 0; i < trail.points.size(); ++i) {
            const float age = now - trail.times[i], t = mathf::clamp01(age / kFlameLife);
            const float flick = 0.8f + 0.4f * hash01(seed, uint32_t(i) * 7 + uint32_t(now * 30));
            const float size = radius * (1.9f - 1.3f * t) * flick;
            const Vec3 rise{0, age * 1.2f, 0};
            const Color col = mixColor(Color{1, 0.85f, 0.4f, 0.55f}, Color{1, 0.2f, 0.02f, 0.0f}, t);
            sprite(trail.points[i] + rise, right * size, up * size, col);
            // Sparks thrown off the trail, drifting up.
            const float sa = 2 * mathf::kPi * hash01(seed, uint32_t(i) * 13 + 1), sh = hash01(seed, uint32_t(i) * 13 + 2);
            const Vec3 fly = (right * std::cos(sa) + up * std::sin(sa)) * (age * 2.2f) + Vec3{0, age * (1 + sh), 0};
            sprite(trail.points[i] + fly, right * 0.06f, up * 0.06f, withAlpha(Color{1, 0.8f, 0.3f, 1}, 1 - t));
        }
        const float pulse = 1 + 0.08f * std::sin(float(e.time().realtimeAsDouble()) * 25);
        sprite(p, right * radius * 3.2f * pulse, up * radius * 3.2f * pulse, Color{1, 0.45f, 0.08f, 0.8f});
        sprite(p, right * radius * 1.8f, up * radius * 1.8f, Color{1, 0.9f, 0.6f, 0.6f});
    }
    std::erase_if(flames_, [&](const auto& kv) { return kv.second.seen != drawCount_; });
    flush(viewProj.m, Blend::Additive);
}

// A fading trail under the finger while it swipes over the 3D view (not over a control).
void Renderer::drawSwipe(Engine& e, int width, int height) {
    const Input& in = e.input();
    const float now = float(e.time().realtimeAsDouble());
    if (in.pointerPressedThisFrame()) {
        swipe_ = {};
        swipeLive_ = e.ui().controlAt(in.pointerPosition()) == nullptr;
    }
    if (swipeLive_ && (in.pointerHeld() || in.pointerReleasedThisFrame())) {
        const Vec2 p = in.pointerPosition();
        swipe_.add({p.x, p.y, 0}, now, 2);
    }
    if (!in.pointerHeld()) swipeLive_ = false;
    swipe_.expire(now, kSwipeLife);
    if (swipe_.points.size() < 2) return;
    const float unit = float(std::min(width, height)) / 720.0f;
    std::vector<float> wide, thin;
    std::vector<Color> glow, core;
    for (float t0 : swipe_.times) {
        const float k = 1 - mathf::clamp01((now - t0) / kSwipeLife);
        wide.push_back(26 * unit * k);
        thin.push_back(8 * unit * k);
        glow.push_back({0.25f, 0.8f, 1, 0.35f * k});
        core.push_back({1, 1, 1, 0.85f * k});
    }
    ribbon(swipe_.points, wide, glow, {0, 0, 1}, true);
    ribbon(swipe_.points, thin, core, {0, 0, 1}, true);
    const float screen[16] = {2.0f / float(width), 0, 0, 0, 0, 2.0f / float(height), 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    flush(screen);
}

void Renderer::drawUi(Engine& e, int width, int height) {
    // Hierarchy order (parents before children, earlier siblings first), then by the sort
    // order of the nearest canvas: the same stacking the UI system hit-tests with.
    struct Item {
        int32_t sort;
        SceneObject* obj;
    };
    std::vector<Item> items;
    auto walk = [&](auto& self, SceneObject& o, int32_t sort, bool onCanvas) -> void {
        if (!o.activeSelf() || o.destroyed()) return;
        if (const Canvas* c = o.getComponent<Canvas>()) sort = c->sortOrder, onCanvas = true;
        if (onCanvas) items.push_back({sort, &o});
        for (SceneObject* child : o.children()) self(self, *child, sort, onCanvas);
    };
    for (const auto& o : e.scene().objects())
        if (!o->parent() && o->activeInHierarchy()) walk(walk, *o, 0, false);
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.sort < b.sort; });
    const float screen[16] = {2.0f / float(width), 0, 0, 0, 0, 2.0f / float(height), 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    std::memcpy(uiMatrix_, screen, sizeof screen);
    for (const Item& it : items) drawWidgets(*it.obj);
    flush(screen);
}

// Where a UI object's local rectangle space lands on the screen: rotation and scale of the
// object and of everything up to its canvas included, so turned widgets draw turned.
Renderer::Affine Renderer::screenFrame(const RectTransform& rt, const Canvas& canvas) {
    const SceneObject& o = rt.object();
    const SceneObject& co = canvas.object();
    const float k = canvas.scaleFactor();
    if (&o == &co) return {{0, 0}, {k, 0}, {0, k}};
    const Vec3 pos = o.position(), sc = o.lossyScale(), cpos = co.position(), csc = co.lossyScale();
    const Quat rot = o.rotation(), cinv = co.rotation().inverse();
    auto safeDiv = [](float v, float d) { return d != 0 ? v / d : 0.0f; };
    auto map = [&](float x, float y) {
        Vec3 d = cinv * (pos + rot * Vec3{sc.x * x, sc.y * y, 0} - cpos);
        return Vec2{safeDiv(d.x, csc.x) * k, safeDiv(d.y, csc.y) * k};
    };
    const Vec2 origin = map(0, 0);
    return {origin, map(1, 0) - origin, map(0, 1) - origin};
}

const Renderer::Face* Renderer::face(const std::string& name) const {
    const Face& wanted = name == "display" ? faces_[0] : faces_[1];
    if (wanted.font.loaded()) return &wanted;
    return faces_[2].font.loaded() ? &faces_[2] : nullptr;
}

void Renderer::drawWidgets(SceneObject& o) {
    RectTransform* rt = o.getComponent<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!canvas) return;
    const float alpha = CanvasGroup::effectiveAlpha(o);
    if (alpha <= 0) return;
    const Affine f = screenFrame(*rt, *canvas);
    const Rect r = rt->localRect();
    const float px = 1 / std::max(f.scale(), 1e-4f);  // one screen pixel in local units
    Slider* slider = o.getComponent<Slider>();
    if (Image* img = o.getComponent<Image>(); img && !slider) {
        Color c = withAlpha(img->color, alpha);
        if (Button* b = o.getComponent<Button>()) {
            if (!b->interactable) c.a *= 0.5f;
            else if (b->pressed) c = scaled(c, 0.78f);
            else if (b->hovered) c = mixColor(c, withAlpha(Color::white(), c.a), 0.18f);
        }
        const float radius = std::min(img->cornerRadius, 0.5f * std::min(r.width, r.height));
        if (img->shadow > 0 && c.a > 0) {
            const float s = img->shadow;
            const Rect sr{r.x - s * 0.2f, r.y - s * 0.55f, r.width + s * 0.4f, r.height + s * 0.4f};
            const Rect clip{sr.x - s, sr.y - s, sr.width + 2 * s, sr.height + 2 * s};
            shape(f, sr, clip, radius + s * 0.2f, s * 0.6f, {0, 0, 0, 0.5f * c.a});
        }
        const float amount = img->filled ? img->fillAmount() : 1.0f;
        const float soft = radius > 0 ? 0.7f * px : 0;
        auto part = [&](const Rect& clip) {
            if (soft > 0) shape(f, r, clip, radius, soft, c);
            else rect(f, clip, c);
        };
        if (amount >= 1) part(r);
        else if (amount > 0 && img->fillMethod == FillMethod::Horizontal) part({r.x, r.y, r.width * amount, r.height});
        else if (amount > 0 && img->fillMethod == FillMethod::Vertical) part({r.x, r.y, r.width, r.height * amount});
        else if (amount > 0) drawRadialFill(f, r, amount, c, radius);
    }
    if (slider) drawSlider(f, r, slider->normalizedValue(), alpha);
    if (Text* t = o.getComponent<Text>(); t && !t->text().empty()) drawText(f, r, *t, alpha);
}

void Renderer::drawText(const Affine& f, const Rect& r, const Text& t, float alpha) {
    const Face* fc = face(t.font);
    if (!fc) return;
    glyphs_.clear();
    fc->font.layout(t.text(), r, t.fontSize, t.alignment, glyphs_);
    if (glyphs_.empty()) return;
    useTexture(fc->texture);
    const Color c = withAlpha(t.color, alpha);
    if (t.outline > 0) {
        // The outline: the glyphs stamped in the outline colour around their place, in two
        // rings so thick outlines stay closed, under a soft drop shadow.
        const Color oc = withAlpha(t.outlineColor, alpha);
        const float o = t.outline;
        for (const GlyphQuad& g : glyphs_) glyph(f, g, {o * 0.3f, -o * 0.9f}, withAlpha(oc, 0.5f));
        // Stamps at most 2.5 pixels apart, across the rings and along each: closer than the
        // narrowest stroke, so the outline has no gaps, and no more (each is a quad per glyph).
        const float opx = o * f.scale();
        const int rings = std::clamp(int(std::ceil(opx / 2.5f)), 1, 4);
        for (int k = 1; k <= rings; ++k) {
            const float ring = float(k) / float(rings);
            const int stamps = std::clamp(int(std::ceil(2 * mathf::kPi * opx * ring / 2.5f)), 6, 24);
            for (int i = 0; i < stamps; ++i) {
                const float a = 2 * mathf::kPi * float(i) / float(stamps) + ring * 0.4f;
                const Vec2 d{std::cos(a) * o * ring, std::sin(a) * o * ring};
                for (const GlyphQuad& g : glyphs_) glyph(f, g, d, oc);
            }
        }
    }
    for (const GlyphQuad& g : glyphs_) glyph(f, g, {0, 0}, c);
}

// A slim pill-shaped track across the slider's rectangle (the rectangle is the touch target),
// filled up to the handle, and a round handle that travels between the track's rounded ends
// so it never sticks out past them.
void Renderer::drawSlider(const Affine& f, const Rect& r, float t, float alpha) {
    const float h = r.height, px = 1 / std::max(f.scale(), 1e-4f);
    const float hr = std::min(h * 0.42f, r.width * 0.25f), th = h * 0.36f;
    const Rect track{r.x, r.y + (h - th) * 0.5f, r.width, th};
    const float handleX = r.x + hr + t * (r.width - 2 * hr), cy = r.y + h * 0.5f;
    shape(f, track, track, th * 0.5f, 0.7f * px, {0.02f, 0.03f, 0.08f, 0.8f * alpha});
    const Rect fill{track.x, track.y, handleX - track.x, track.height};
    shape(f, track, fill, th * 0.5f, 0.7f * px, {1.0f, 0.55f, 0.12f, alpha});
    const Rect handle{handleX - hr, cy - hr, 2 * hr, 2 * hr};
    const Rect shadow{handle.x, handle.y - hr * 0.15f, handle.width, handle.height};
    shape(f, shadow, {shadow.x - hr, shadow.y - hr, shadow.width + 2 * hr, shadow.height + 2 * hr}, hr, hr * 0.3f,
          {0, 0, 0, 0.45f * alpha});
    shape(f, handle, handle, hr, 0.7f * px, {1, 1, 1, alpha});
}

// Clockwise from 12 o'clock, clipped to the (rounded) rectangle.
void Renderer::drawRadialFill(const Affine& f, const Rect& r, float amount, Color c, float radius) {
    const Vec2 mid = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f, end = amount * 2 * mathf::kPi;
    std::vector<float> angles;
    for (int i = 0; i < 64; ++i) angles.push_back(end * float(i) / 64.0f);
    for (float corner : {std::atan2(hw, hh), std::atan2(hw, -hh)}) {
        for (float a : {corner, 2 * mathf::kPi - corner})
            if (a < end) angles.push_back(a);
    }
    angles.push_back(end);
    std::sort(angles.begin(), angles.end());
    const float soft = radius > 0 ? 0.7f / std::max(f.scale(), 1e-4f) : 0;
    auto vertex = [&](float lx, float ly) {
        const Vec3 p = f(lx, ly);
        return BatchVertex{p.x, p.y, 0, -1, -1, c.r, c.g, c.b, c.a, lx - mid.x, ly - mid.y, hw, hh, radius, soft};
    };
    auto boundary = [&](float a) {
        float dx = std::sin(a), dy = std::cos(a);
        float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f,
                           std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
        return vertex(mid.x + dx * t, mid.y + dy * t);
    };
    const BatchVertex centre = vertex(mid.x, mid.y);
    for (size_t i = 1; i < angles.size(); ++i)
        batch_.insert(batch_.end(), {centre, boundary(angles[i - 1]), boundary(angles[i])});
}

void Renderer::triangle(Vec3 a, Vec3 b, Vec3 c, Color col) {
    for (Vec3 p : {a, b, c}) batch_.push_back({p.x, p.y, p.z, -1, -1, col.r, col.g, col.b, col.a});
}

void Renderer::quad(Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, Color col) {
    triangle(bl, br, tr, col);
    triangle(bl, tr, tl, col);
}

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

void Renderer::glyph(const Affine& f, const GlyphQuad& q, Vec2 d, Color c) {
    auto v = [&](float x, float y, float s, float t) {
        Vec3 p = f(x + d.x, y + d.y);
        return BatchVertex{p.x, p.y, 0, s, t, c.r, c.g, c.b, c.a};
    };
    const BatchVertex bl = v(q.x0, q.y0, q.s0, q.t1), br = v(q.x1, q.y0, q.s1, q.t1);
    const BatchVertex tr = v(q.x1, q.y1, q.s1, q.t0), tl = v(q.x0, q.y1, q.s0, q.t0);
    batch_.insert(batch_.end(), {bl, br, tr, bl, tr, tl});
}

// Untextured shapes draw with any texture bound, so only a change of atlas breaks a batch.
void Renderer::useTexture(unsigned texture) {
    if (texture == boundTexture_) return;
    if (!batch_.empty()) flush(uiMatrix_);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    boundTexture_ = texture;
}

void Renderer::flush(const float matrix[16], Blend blend) {
    if (batch_.empty()) return;
    gl::UseProgram(batchProgram_);
    gl::UniformMatrix4fv(uMatrix_, 1, GL_FALSE, matrix);
    if (blend == Blend::Additive) gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
    gl::BindVertexArray(batchVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(BatchVertex)), batch_.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
    gl::BindVertexArray(0);
    if (blend == Blend::Additive) gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    batch_.clear();
}

}  // namespace swish
