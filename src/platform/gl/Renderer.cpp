#include "platform/gl/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/camera/Camera.h"
#include "platform/gl/GlFunctions.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/TextureUpload.h"
#include "platform/engine/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiSystem.h"

namespace swish {
namespace {

constexpr float kDisplayBake = 112;  // titles are drawn up to about this size; smaller text filters down
constexpr float kTextBake = 64;
constexpr int kWantSamples = 4;

}  // namespace

Renderer::~Renderer() { releaseResources(); }

void Renderer::releaseResources() {
    if (!batchProgram_) return;  // never made, or already let go: no GL calls without a context
    for (auto& levels : meshes_)
        for (auto& m : levels) {
            gl::DeleteVertexArrays(1, &m.vao);
            gl::DeleteBuffers(1, &m.vbo);
            gl::DeleteBuffers(1, &m.ibo);
            m = {};
        }
    gl::DeleteVertexArrays(1, &batchVao_);
    gl::DeleteBuffers(1, &batchVbo_);
    for (auto& f : faces_) gl::DeleteTextures(1, &f.texture), f.texture = 0;
    for (unsigned* t : {&woodTex_, &grainTex_, &glowTex_, &shadowTex_, &frameColorTex_, &scaledTex_, &backdropTex_, &uiTex_})
        gl::DeleteTextures(1, t), *t = 0;
    gl::DeleteVertexArrays(1, &resolveVao_);
    for (unsigned* rb : {&frameColor_, &frameDepth_, &resolveColor_}) gl::DeleteRenderbuffers(1, rb), *rb = 0;
    for (unsigned* fb : {&frameFbo_, &resolveFbo_, &shadowFbo_, &scaledFbo_, &backdropFbo_, &uiFbo_})
        gl::DeleteFramebuffers(1, fb), *fb = 0;
    for (MeshProgram& p : shadings_) gl::DeleteProgram(p.id), p = {};
    gl::DeleteProgram(layProgram_.id), layProgram_ = {};
    for (unsigned* p : {&shadowProgram_, &ballShadowProgram_, &resolveProgram_, &resolveTwoProgram_, &upscaleProgram_,
                        &outlineProgram_, &uiLayerProgram_, &batchProgram_})
        gl::DeleteProgram(*p), *p = 0;
    batchVao_ = batchVbo_ = resolveVao_ = 0;
    boundTexture_ = 0;
    frameW_ = frameH_ = sceneW_ = sceneH_ = scaledW_ = scaledH_ = keptW_ = keptH_ = backdropW_ = backdropH_ = uiW_ = uiH_ = 0;
    backdropKey_.clear();
    lastBackdropKey_.clear();
    backdrop_ = Backdrop::Whole;
    uiShown_.clear();
    frameSamples_ = -1;
    colorIsTexture_ = scaledIsFrame_ = haveFrame_ = false;
    shadowLost_ = true;  // drawn whole into the new texture, each caster where the old one had it
}

Renderer::Prepared Renderer::prepare() {
    Prepared p;
    p.wood = gl::mipChain(makeWoodTexture(), true);
    p.grain = gl::mipChain(makeGrainTexture(), true);
    p.glow = gl::mipChain(makeGlowTexture(), false);
    // The faces: each its own atlas. A missing face falls back to DejaVu, which is baked (and
    // uploaded, a texture every start would make for nothing) only when one is missing.
    const std::pair<const char*, float> wanted[3] = {
        {kDisplayFontPath, kDisplayBake}, {kTextFontPath, kTextBake}, {kUiFontPath, kTextBake}};
    for (size_t i = 0; i < p.fonts.size(); ++i) {
        if (i == 2 && p.missing.empty()) break;
        std::string fontError;
        if (!p.fonts[i].load(wanted[i].first, wanted[i].second, fontError))
            p.missing += (p.missing.empty() ? "" : "; ") + fontError;
    }
    return p;
}

bool Renderer::init(std::string& error, std::string& warning, bool keepFrames, Prepared* prepared, Layers layers) {
    assert(layers & kBothLayers);
    keepFrames_ = keepFrames;
    layers_ = layers;
    Prepared made;
    if (!prepared) made = prepare(), prepared = &made;
    if (drawsScene()) {
        woodData_ = std::move(prepared->wood);
        grainData_ = std::move(prepared->grain);
        glowData_ = std::move(prepared->glow);
    }
    if (drawsFlat()) {
        for (size_t i = 0; i < faces_.size(); ++i) faces_[i].font = std::move(prepared->fonts[i]);
        if (!prepared->missing.empty())
            warning = prepared->missing +
                      (faces_[2].font.loaded() ? "; labels use DejaVu Sans instead" : "; labels will not be drawn");
    }
    return createResources(error);
}

bool Renderer::createResources(std::string& error) {
    if (batchProgram_) return true;
    if ((drawsScene() && !initMeshPrograms(error)) || !initPrograms(error)) {
        // What was made is let go, so a later try starts clean.
        for (MeshProgram& p : shadings_) gl::DeleteProgram(p.id), p = {};
        return false;
    }
    if (drawsScene()) initMeshes();
    initBatch();
    uploadTextures();
    if (drawsScene() && !initShadowMap(error)) {
        releaseResources();
        return false;
    }
    if (drawsScene()) initResolve();
    freshResources_ = true;
    return true;
}

// The mesh shader once per shading variant, its uniforms looked up once.
bool Renderer::initMeshPrograms(std::string& error) {
    for (int look = 0; look < shaders::kShadingCount; ++look) {
        MeshProgram& p = shadings_[size_t(look)];
        // The stands' vertices can be held to a part of the wall (BackdropPass.cpp).
        p.id = gl::linkProgram(shaders::kMeshVertex, shaders::kMeshFragment, error,
                               "#define LOOK " + std::to_string(look) + (look == 4 ? "\n#define REACH\n" : "\n"));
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
        gl::UseProgram(p.id);
        gl::Uniform1i(p.wood, kWoodUnit);
        gl::Uniform1i(p.grain, kGrainUnit);
        gl::Uniform1i(p.shadowMap, kShadowUnit);
        p.reach = at("uReach");
        if (p.reach >= 0) reach(p, -kUnreached, kUnreached);
    }
    return true;
}

// The batch's program, which every layer draws with; the shadow map's and the sphere shadows'
// for the scene.
bool Renderer::initPrograms(std::string& error) {
    const bool scene = drawsScene();
    GLuint shadow = scene ? gl::linkProgram(shaders::kShadowVertex, shaders::kShadowFragment, error) : 0;
    GLuint batch = shadow || !scene ? gl::linkProgram(shaders::kBatchVertex, shaders::kBatchFragment, error) : 0;
    GLuint ballShadow =
        batch && scene ? gl::linkProgram(shaders::kBallShadowVertex, shaders::kBallShadowFragment, error) : 0;
    GLuint outline = batch && drawsFlat() ? gl::linkProgram(shaders::kBatchVertex, shaders::kOutlineFragment, error,
                                                            "#define MAX_STAMPS " + std::to_string(shaders::kMaxStamps) + "\n")
                                          : 0;
    if (!batch || (scene && !ballShadow) || (drawsFlat() && !outline)) {
        for (GLuint p : {shadow, batch, ballShadow, outline})
            if (p) gl::DeleteProgram(p);
        return false;
    }
    if (scene) {
        ballShadowProgram_ = ballShadow;
        uBallShadowMatrix_ = gl::GetUniformLocation(ballShadow, "uMatrix");
        uBallShadowLight_ = gl::GetUniformLocation(ballShadow, "uToLight");
        shadowProgram_ = shadow;
        uShadowModel_ = gl::GetUniformLocation(shadow, "uModel");
        uShadowLight_ = gl::GetUniformLocation(shadow, "uLightViewProj");
    }
    if (outline) {
        outlineProgram_ = outline;
        uOutlineMatrix_ = gl::GetUniformLocation(outline, "uMatrix");
        uOutlineStamps_ = gl::GetUniformLocation(outline, "uStamps");
        uOutlineCount_ = gl::GetUniformLocation(outline, "uStampCount");
        gl::UseProgram(outline);
        gl::Uniform1i(gl::GetUniformLocation(outline, "uAtlas"), 0);
    }
    batchProgram_ = batch;
    uMatrix_ = gl::GetUniformLocation(batch, "uMatrix");
    uAtlas_ = gl::GetUniformLocation(batch, "uAtlas");
    gl::UseProgram(batch);
    gl::Uniform1i(uAtlas_, 0);
    gl::UseProgram(0);
    return true;
}

// The unit shapes at each level of detail, uploaded once.
void Renderer::initMeshes() {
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
}

// The batch's vertex layout: position, uv, colour, shape, corner radius and soft edge.
void Renderer::initBatch() {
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
}

// The generated textures (the scene's) and the fonts' atlases (the flat layers').
void Renderer::uploadTextures() {
    if (drawsScene()) {
        woodTex_ = gl::uploadTexture(woodData_, true);
        grainTex_ = gl::uploadTexture(grainData_, true);
        glowTex_ = gl::uploadTexture(glowData_, false);
    }
    if (!drawsFlat()) return;
    for (Face& face : faces_) {
        const Font& f = face.font;
        if (!f.loaded()) continue;
        TextureData t{f.atlasWidth(), f.atlasHeight(), 1, {}};
        t.pixels = f.atlas();
        face.texture = gl::uploadTexture({t}, false);
    }
}

// The shadow map: depth compared in the sampler, so one fetch filters four texels. Made on
// its own unit: left on unit 0, it would meet the batch's colour sampler at the first draw.
bool Renderer::initShadowMap(std::string& error) {
    gl::ActiveTexture(GL_TEXTURE0 + kShadowUnit);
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
    gl::ActiveTexture(GL_TEXTURE0);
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
    return true;
}

#ifndef __EMSCRIPTEN__
unsigned Renderer::linkResolve(int samples) {
    std::string unused;
    const unsigned p = gl::linkProgram(shaders::kResolveVertex, shaders::kResolveFragment, unused,
                                       "#define SAMPLES " + std::to_string(samples) + "\n");
    if (p) {
        gl::UseProgram(p);
        gl::Uniform1i(gl::GetUniformLocation(p, "uFrame"), kFrameUnit);
        gl::UseProgram(0);
    }
    return p;
}
#endif

// Desktop: the multisampled frame averaged by a shader of ours rather than blitted.
void Renderer::initResolve() {
    GLint maxSamples = 0;
    gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    maxSamples_ = std::min(kWantSamples, int(maxSamples));
    samples_ = maxSamples_;
#ifndef __EMSCRIPTEN__
    if (samples_ > 1) {
        // Without it the frame is blitted, as on the web: slower to start, the same picture.
        resolveProgram_ = linkResolve(samples_);
        if (resolveProgram_) {
            gl::GenVertexArrays(1, &resolveVao_);
            gl::GenTextures(1, &frameColorTex_);
        }
    }
#endif
}

void Renderer::draw(Engine& e, int width, int height, Color cover) {
    assert(layers_ == kBothLayers);
    if (!batchProgram_) return;  // released: the context is gone
    if (!drawScene(e, width, height, resolution_.budget())) return;
    // The 3D picture is resolved here; the flat layers over it (the swipe trail, the UI, the
    // fade cover) draw their own soft edges, so they blend once a pixel instead of once a
    // sample. A kept frame is finished off-screen and copied onto the window.
    const unsigned target = keepFrames_ ? resolveFbo_ : 0;
    resolveFrame(target, width, height);
    drawFlatLayers(e, width, height, cover);
    if (keepFrames_) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    haveFrame_ = true;
}

void Renderer::drawSceneLayer(Engine& e, int width, int height, int samples) {
    assert(drawsScene());
    if (!batchProgram_) return;
    if (!drawScene(e, width, height, {1, samples})) return;
    resolveFrame(0, width, height);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::drawFlatLayer(Engine& e, int width, int height, Color cover) {
    assert(drawsFlat());
    if (!batchProgram_) return;
    // Most frames of a match draw the HUD as the last one did. Untouched, a page's canvas keeps
    // showing its last picture: on a software renderer at pixel ratio 2.6, clearing and
    // blending the layer again cost about as much as the scene.
    recorded_.clear();
    recording_ = true;
    boundTexture_ = 0;
    drawFlatLayers(e, width, height, cover);
    recording_ = false;
    if (haveFrame_ && recorded_ == shown_) return;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, width, height);
    gl::ClearColor(0, 0, 0, 0);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    // Over nothing, what the layers leave is premultiplied colour with its coverage: the page
    // lays it over the scene's canvas as the window's layers lay over the resolved scene.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::ActiveTexture(GL_TEXTURE0);
    for (const Recorded& r : recorded_) replay(r);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    shown_.swap(recorded_);
    haveFrame_ = true;
}

bool Renderer::drawScene(Engine& e, int width, int height, RenderBudget budget) {
    if (!ensureFrame(width, height, budget)) return false;
    drawn_ = {float(sceneW_) / float(width), samples_ > 1 ? samples_ : 1};
    Camera* cam = Camera::main(e);
    DrawView seen{};
    if (cam) seen = {cam->object().position(), cam->object().right(), cam->object().up()};
    e.drawing().produce(e, cam ? &seen : nullptr, extras_);

    gl::ActiveTexture(GL_TEXTURE0);
    boundTexture_ = 0;
    gatherSpheres(e);
    if (cam) drawShadowMap(e);

    gl::BindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    gl::Viewport(0, 0, sceneW_, sceneH_);
    const Color bg = cam ? cam->background : Color::black();
    gl::ClearColor(bg.r, bg.g, bg.b, 1);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_BLEND);
    // Every layer blends its colour only: alpha stays the cleared 1, so the web page's
    // premultiplied canvas reads as opaque.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);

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
        drawMeshes(e, *cam, viewProj, p, sceneW_, sceneH_);
        // The first frame after the objects are made is the driver's: a software renderer
        // builds each program's code for its state at the first draw with it, on this thread,
        // while its rasterising threads wait for the frame to be handed over at the resolve.
        // Handed over here, the meshes are filled in while the effects' and the window's
        // programs are built. Later frames hand over once: a hand-over here too measured no faster.
        if (freshResources_) gl::Flush();
        gl::DepthMask(GL_FALSE);  // net and effects blend over the meshes without hiding each other
        drawBallShadows(viewProj);
        drawStrands(*cam, viewProj);
        drawEffects(e, *cam, viewProj);
        gl::DepthMask(GL_TRUE);
    }
    gl::Disable(GL_DEPTH_TEST);
    freshResources_ = false;
    return true;
}

void Renderer::drawFlatLayers(Engine& e, int width, int height, Color cover) {
    drawSwipe(e, width, height);
    drawUi(e, width, height);
    if (cover.a > 0) {
        rect(Affine{}, {0, 0, float(width), float(height)}, cover);
        const float screen[16] = {2.0f / float(width), 0, 0, 0, 0, 2.0f / float(height), 0, 0,
                                  0, 0, 1, 0, -1, -1, 0, 1};
        flush(screen);
    }
}

}  // namespace swish
