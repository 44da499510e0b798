#pragma once
// Draws one frame of an engine's running scene into the current GL context: a shadow map from
// the key light, the lit meshes with their looks into a multisampled frame, the game's
// strands and glows (Drawing), the effects (sprites, particle bursts), resolves that onto the
// window, then draws the swipe trail, every canvas's UI in hierarchy order and the fade cover
// over it. The 3D frame's size and samples follow a budget (ResolutionController): smaller
// than the window, it is resolved into a texture and stretched over it; the flat layers are
// always drawn at the window's full size. Reads the engine's model; never changes it. A renderer keeping its frames also
// finishes each one off-screen, so a screenshot reads it back only when asked.
//
// The passes, a file each: Renderer.cpp (start-up, the frame's order), ShadowPass.cpp (the key
// light's map, sphere shadows on the floor), ScenePass.cpp (lit meshes), EffectsPass.cpp
// (strands, sprites, particles, glows), BackdropPass.cpp (the walls and roof kept while the
// view rests, and laid back), FramePass.cpp (the multisampled frame, its resolve, the scaled
// target, read-back), UiPass.cpp (swipe trail, widgets, text), UiLayer.cpp (the window's UI
// kept as a layer, drawn again where it changed), Batcher.cpp (the triangle batch they all fill).
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Mathf.h"
#include "platform/math/Vec.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/gl/Font.h"
#include "platform/gl/Meshes.h"
#include "platform/gl/ResolutionController.h"
#include "platform/gl/Shaders.h"
#include "platform/render/Drawing.h"
#include "platform/render/Trail.h"
#include "platform/gl/Textures.h"

namespace swish {

class Engine;
class Camera;
class SceneObject;
class MeshRenderer;
class Text;

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current context with the GL entry points loaded. A missing font is not fatal
    // (labels are then not drawn, or drawn in the fallback face); `warning` says so.
    // What the renderer makes without GL: the generated textures with their smaller levels,
    // the fonts baked into atlases. Safe on any thread, so it can run while the window and
    // its context are being created.
    struct Prepared {
        std::vector<TextureData> wood, grain, glow;
        std::array<Font, 3> fonts;
        std::string missing;  // the faces that could not be loaded, and why
    };
    static Prepared prepare();

    // What a renderer draws, and so what it makes: a window's one context draws both layers; a
    // page gives each layer a context of its own, and one holding the textures and programs it
    // never draws with would cost start-up time and, on a phone, the GPU memory twice over.
    enum Layers : unsigned { kSceneLayer = 1, kFlatLayer = 2, kBothLayers = kSceneLayer | kFlatLayer };

    // `keepFrames`: finish each frame off-screen too, so readFrame can return it (screenshots);
    // otherwise the frame goes straight onto the window and is never read back. `prepared`:
    // prepare()'s result, made here when null; the parts `layers` draw with are taken over, the
    // rest left in it (another renderer's). `warning` is said only by a renderer drawing text.
    bool init(std::string& error, std::string& warning, bool keepFrames = false, Prepared* prepared = nullptr,
              Layers layers = kBothLayers);
    // Every GL object the renderer's layers draw with, made again from what it keeps on the CPU
    // side (after a lost context), and let go (before it, or when the context is about to go).
    // draw() is a no-op while they are released.
    bool createResources(std::string& error);
    void releaseResources();
    bool hasResources() const { return batchProgram_ != 0; }
    // Draws into the renderer's own frame and resolves it onto the bound window framebuffer:
    // the 3D scene at the budget's scale and samples, the flat layers at full size.
    void draw(Engine& engine, int width, int height, Color cover);  // both layers
    // The same frame as two layers for a page to lay one over the other, each in its own
    // context: the 3D scene alone, resolved onto the bound window framebuffer at its full size
    // (the page stretches a smaller one), and the flat layers alone over transparent black,
    // premultiplied. The budget is the caller's; this renderer's resolution() is not read.
    void drawSceneLayer(Engine& engine, int width, int height, int samples);  // kSceneLayer
    void drawFlatLayer(Engine& engine, int width, int height, Color cover);     // kFlatLayer
    // The scene's pixel budget: fed each frame's time by the front end, read by draw().
    ResolutionController& resolution() { return resolution_; }
    // What the last frame was drawn at (samples 1: none).
    RenderBudget drawnBudget() const { return drawn_; }
    // The last drawn frame as RGB rows top-down; false before the first frame or when frames
    // are not kept.
    bool readFrame(std::vector<uint8_t>& rgb, int& width, int& height);
    // How the last frame drew the arena's walls and roof (BackdropPass.cpp): shaded in full
    // (what they depend on changed since the frame before); shaded into the kept backdrop and
    // laid back from it; laid back from the backdrop an earlier frame kept.
    enum class Backdrop { Whole, Kept, Laid };
    Backdrop drawnBackdrop() const { return backdrop_; }
    // How many times the shadow map has been drawn, whole or in part.
    int shadowMapDraws() const { return shadowMapDraws_; }

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
    };
    struct BatchVertex {
        float x, y, z, u, v, r, g, b, a;
        float sx = 0, sy = 0, hx = 0, hy = 0;  // shape: point from its centre, half size
        float radius = 0, soft = 0;            // corner radius, soft edge (0: no shape)
    };
    // A 2D affine map from a widget's local rectangle space to screen pixels.
    struct Affine {
        Vec2 origin{0, 0}, x{1, 0}, y{0, 1};
        Vec3 operator()(float lx, float ly) const {
            return {origin.x + x.x * lx + y.x * ly, origin.y + x.y * lx + y.y * ly, 0};
        }
        float scale() const { return std::sqrt(std::fabs(x.x * y.y - x.y * y.x)); }
    };
    enum class Blend { Alpha, Additive };
    static constexpr int kShadowSize = 1024;  // texels across the key light's shadow map
    // Every sampler on its own unit, for good: WebGL rejects a draw while a program's shadow
    // sampler still points at a unit holding a colour texture.
    static constexpr int kWoodUnit = 3, kGrainUnit = 4, kShadowUnit = 5, kFrameUnit = 6, kScaledUnit = 7,
                         kBackdropUnit = 8, kUiLayerUnit = 9;
    struct DrawItem {
        const MeshRenderer* mr;
        float depth;
        int shading;
    };
    static Affine screenFrame(const RectTransform& rt, const Canvas& canvas);

    // init()'s steps, in order.
    bool initMeshPrograms(std::string& error);
    bool initPrograms(std::string& error);
    void initMeshes();
    void initBatch();
    void uploadTextures();
    bool initShadowMap(std::string& error);
    void initResolve();

    // draw()'s halves: the scene into the frame (false: no frame to draw into), then the
    // swipe trail, the widgets and the fade cover onto the bound target.
    bool drawScene(Engine& e, int width, int height, RenderBudget budget);
    void drawFlatLayers(Engine& e, int width, int height, Color cover);
    bool ensureFrame(int width, int height, RenderBudget budget);
    bool ensureScaledTarget(int width, int height);
    bool ensureKeptFrame(int width, int height);
    void gatherSpheres(Engine& e);
    void drawShadowMap(Engine& e);
    void drawMeshes(Engine& e, const Camera& cam, const Mat4& viewProj, const Mat4& proj, int width, int height);
    struct MeshProgram;
    struct MeshView {
        Vec3 eye;
        float pixelsPerUnit;  // how many pixels a unit spans at distance 1 (or anywhere, orthographic)
        bool perspective;
    };
    void drawItem(const DrawItem& it, const MeshProgram& p, const MeshView& view);
    // The walls and the roof (BackdropPass.cpp): whether this frame lays them back from the
    // kept backdrop, keeping it first if need be; the backdrop kept; laid back, the ribbon live.
    static bool isBackdrop(const DrawItem& it) { return it.shading == 4 || it.shading == 7; }
    Backdrop chooseBackdrop(const Camera& cam, const Mat4& viewProj, const Mat4& proj, Vec3 eye, float dim);
    bool ensureBackdropTarget();
    void keepBackdrop(const MeshView& view);
    void layBackdrop(const MeshView& view);
    // Holds the stands' vertices between two heights, the foot carried `skirt` further down
    // (Shaders.h, uReach); ±kUnreached: the wall as authored.
    static constexpr float kUnreached = std::numeric_limits<float>::max();
    void reach(const MeshProgram& p, float low, float high, float skirt = 0);
    void drawBallShadows(const Mat4& viewProj);
    void drawStrands(const Camera& cam, const Mat4& viewProj);
    void drawEffects(Engine& e, const Camera& cam, const Mat4& viewProj);
    void resolveFrame(unsigned target, int width, int height);
    void resolveSamples(unsigned target, int width, int height);
    void upscale(unsigned target, int width, int height);
    void drawSwipe(Engine& e, int width, int height);
    void drawUi(Engine& e, int width, int height);
    bool ensureUiLayer(int width, int height);
    void drawUiLayer(int width, int height);
    void drawWidgets(SceneObject& o);
    void drawText(const Affine& f, const Rect& r, const Text& t, float alpha);
    void drawSlider(const Affine& f, const Rect& r, float t, float alpha);
    void drawRadialFill(const Affine& f, const Rect& r, float amount, Color c, float radius);

    void triangle(Vec3 a, Vec3 b, Vec3 c, Color col);
    void quad(Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, Color col);
    void sprite(Vec3 centre, Vec3 right, Vec3 up, Color col);  // a glow quad
    void ribbon(const std::vector<Vec3>& pts, const std::vector<float>& widths, const std::vector<Color>& cols,
                Vec3 toViewer, bool screen);
    void rect(const Affine& f, const Rect& r, Color col);
    // A rounded rectangle `r` (corner `radius`, edge blurred over `soft`) drawn on the part `clip`.
    void shape(const Affine& f, const Rect& r, const Rect& clip, float radius, float soft, Color col);
    void glyph(const Affine& f, const GlyphQuad& q, Vec2 offset, Color col);
    // The glyph's quad grown by `reach` each way, for the outline program (stamps_).
    void outlineGlyph(const Affine& f, const GlyphQuad& q, float reach, Color col);
    void useTexture(unsigned texture);
    void flush(const float matrix[16], Blend blend = Blend::Alpha);

    // Each shape at every level of detail (cubes and planes have one level).
    std::array<std::array<Mesh, kLodCount>, 5> meshes_{};
    // The shape drawn for an object whose round outline is `radius` pixels (or texels) across.
    const Mesh& mesh(MeshShape shape, float radius) const;
    static float roundRadius(const SceneObject& o, MeshShape shape);  // in world units
    unsigned shadowProgram_ = 0, batchProgram_ = 0, ballShadowProgram_ = 0, outlineProgram_ = 0;
    int uOutlineMatrix_ = -1, uOutlineStamps_ = -1, uOutlineCount_ = -1;
    int uBallShadowMatrix_ = -1, uBallShadowLight_ = -1;
    unsigned batchVao_ = 0, batchVbo_ = 0;
    unsigned woodTex_ = 0, grainTex_ = 0, glowTex_ = 0;
    unsigned frameFbo_ = 0, frameColor_ = 0, frameDepth_ = 0, resolveFbo_ = 0, resolveColor_ = 0;
    // Desktop: the multisampled colour as a texture, averaged by resolveProgram_ (0: blitted).
    unsigned frameColorTex_ = 0, resolveProgram_ = 0, resolveVao_ = 0;
    unsigned resolveTwoProgram_ = 0;  // the same for 2 samples, made when first needed
    static unsigned linkResolve(int samples);
    bool colorIsTexture_ = false;
    // A scene drawn smaller than the window: resolved into scaledTex_, stretched over the window
    // by upscaleProgram_ (made when first needed).
    unsigned scaledFbo_ = 0, scaledTex_ = 0, upscaleProgram_ = 0;
    int uUpscaleSize_ = -1;
    bool scaledIsFrame_ = false;  // no samples: the scene is drawn straight into scaledTex_
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    unsigned boundTexture_ = 0;
    int frameW_ = 0, frameH_ = 0, sceneW_ = 0, sceneH_ = 0, scaledW_ = 0, scaledH_ = 0, keptW_ = 0, keptH_ = 0;
    int samples_ = 0, maxSamples_ = 0, frameSamples_ = -1;
    bool haveFrame_ = false, keepFrames_ = false;
    bool freshResources_ = false;  // no frame drawn since createResources()
    Layers layers_ = kBothLayers;
    bool drawsScene() const { return (layers_ & kSceneLayer) != 0; }
    bool drawsFlat() const { return (layers_ & kFlatLayer) != 0; }
    ResolutionController resolution_;
    RenderBudget drawn_{1, 4};
    std::vector<TextureData> woodData_, grainData_, glowData_;  // kept to upload again
    struct MeshProgram {
        unsigned id = 0;
        int model = -1, viewProj = -1, lightViewProj = -1, normal = -1, color = -1, scale = -1, eye = -1,
            toLight = -1, lightColor = -1, sky = -1, ground = -1, fogColor = -1, fog = -1, viewport = -1, time = -1,
            dim = -1, court = -1, shadowMap = -1, wood = -1, grain = -1, reach = -1;
    };
    std::array<MeshProgram, shaders::kShadingCount> shadings_{};  // the mesh shader's variants
    unsigned meshProgram_ = 0;  // the program drawItem last used
    // The walls and roof drawn alone, resolved, at the scene's size; made when first kept.
    MeshProgram layProgram_{};
    unsigned backdropFbo_ = 0, backdropTex_ = 0;
    int backdropW_ = 0, backdropH_ = 0;
    // What the kept backdrop was drawn from, and what the last frame's walls and roof were
    // (empty: nothing to keep): what must match to the bit, and the view and lights, which may
    // have crept a little. Kept only once a frame sees nearly what the one before saw: while
    // the camera or the lights move, every frame draws them whole and pays nothing more.
    struct BackdropView {
        Vec3 eye, shadedFrom;  // the camera drawn from, the eye the meshes are lit for
        Quat turn;
        float dim;
    };
    std::vector<float> backdropKey_, lastBackdropKey_, key_;
    BackdropView backdropView_{}, lastBackdropView_{};
    Backdrop backdrop_ = Backdrop::Whole;
    int uShadowModel_ = -1, uShadowLight_ = -1, uMatrix_ = -1, uAtlas_ = -1;

    struct Face {
        Font font;
        unsigned texture = 0;
    };
    std::array<Face, 3> faces_{};  // display, text, fallback
    const Face* face(const std::string& name) const;

    Mat4 lightViewProj_{};
    struct Caster {
        const Mesh* mesh;
        Mat4 model;
    };
    std::vector<Caster> casters_;
    std::vector<float> shadowKey_;  // the light's view and every caster's pose the map was drawn with
    int shadowMapDraws_ = 0;
    bool shadowLost_ = false;  // the map's texture was made again: draw it whole
    struct Sphere {
        Vec3 centre;
        float radius;
    };
    std::vector<Sphere> balls_;   // every sphere: its shadows on the floor are drawn for it
    std::optional<float> floorTop_;  // the court's surface height, when the scene has one
    DrawnExtras extras_;  // the game's strands and glows for this frame
    Trail swipe_;
    bool swipeLive_ = false;

    float uiMatrix_[16] = {};
    std::vector<BatchVertex> batch_;
    std::vector<float> stamps_;  // the batch's outline stamps, a uv offset and a weight each (none: plain)
    // The flat layer's draws, kept rather than sent while recording_: a frame that draws the
    // same as the last one leaves the page's canvas alone, and the page shows it again.
    struct Recorded {
        unsigned texture;
        std::array<float, 16> matrix;
        Blend blend;
        std::vector<BatchVertex> vertices;
        std::vector<float> stamps;
        bool operator==(const Recorded& o) const;
    };
    bool recording_ = false;
    std::vector<Recorded> recorded_, shown_;
    void replay(const Recorded& r);  // sent as it was recorded, on unit 0
    // The window's UI, drawn into a layer of its own (premultiplied, over nothing) only when it
    // draws differently from the layer's last time, and laid over every frame where it covers.
    unsigned uiFbo_ = 0, uiTex_ = 0, uiLayerProgram_ = 0;
    int uUiLayerMatrix_ = -1, uiW_ = 0, uiH_ = 0;
    std::vector<Recorded> uiShown_;
    std::vector<BatchVertex> uiCover_;  // the quads over the layer's drawn part, in pixels
    std::vector<GlyphQuad> glyphs_;
    std::vector<DrawItem> items_;
};

}  // namespace swish
