#pragma once
// Draws one frame of an engine's running scene into the current GL context: a shadow map from
// the key light, the lit meshes with their looks into a 4x multisampled frame, the net, the
// effects (particle bursts, the fire ball's flames), resolves that onto the window, then draws
// the swipe trail, every canvas's UI in hierarchy order and the fade cover over it. Reads the
// engine's model; never changes it. A renderer keeping its frames also finishes each one
// off-screen, so a screenshot reads it back only when asked.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Mathf.h"
#include "platform/math/Vec.h"
#include "platform/ui/RectTransform.h"
#include "platform/gl/Font.h"
#include "platform/gl/Meshes.h"
#include "platform/gl/NetSim.h"
#include "platform/gl/Textures.h"

namespace swish {

class Engine;
class Camera;
class SceneObject;
class MeshRenderer;
class Text;

// The scene's light, and what the mesh shader computes for a plain surface of authored (sRGB)
// colour `c` with unit normal `n` facing the viewer from `distance` units, fully lit and
// nowhere near the screen's edge. Tests compare pixels against it.
namespace lighting {
inline const Vec3 kToLight = Vec3{-0.3f, 0.85f, -0.42f}.normalized();  // above, in front of the player
inline constexpr Vec3 kLightColor{1.55f, 1.42f, 1.25f};                // warm overhead floods
inline constexpr Vec3 kSky{0.20f, 0.25f, 0.38f};                       // cool from the roof
inline constexpr Vec3 kGround{0.30f, 0.19f, 0.10f};                    // warm bounce off the maple
inline constexpr Vec3 kFog{0.018f, 0.024f, 0.055f};                    // the dark around the court
inline constexpr float kFogStart = 14, kFogDensity = 0.035f;
inline constexpr float kExposure = 1.6f;
inline constexpr float kPlainGloss = 0.25f, kPlainShininess = 24;

inline float toLinear(float c) { return std::pow(c, 2.2f); }
// As the shader encodes: x^(1/2.2) from square roots, within 0.8/255.
inline float toSrgb(float c) {
    const float s = std::sqrt(mathf::clamp01(c));
    return 0.974455f * s + 0.0852759f * std::sqrt(s) - 0.0608219f * s * s;
}
// As the shader's highlight: x^n as e^(n(x - 1)).
inline float highlight(float x, float n) { return std::exp((x - 1) * n); }

inline Color lit(Color c, Vec3 n, Vec3 toViewer, float distance) {
    const float sun = std::max(dot(n, kToLight), 0.0f), up = 0.5f + 0.5f * n.y;
    const Vec3 h = (kToLight + toViewer).normalized();
    const float spec = highlight(std::max(dot(n, h), 0.0f), kPlainShininess) * (kPlainShininess + 8) / 25 * 0.06f *
                       kPlainGloss * (sun > 0 ? 1.0f : 0.0f);
    const float fog = 1 - std::exp(-std::max(distance - kFogStart, 0.0f) * kFogDensity);
    auto channel = [&](float albedo, float sky, float ground, float light, float fogC) {
        float v = toLinear(albedo) * (ground + (sky - ground) * up + light * sun) + light * spec;
        v = v + (fogC - v) * fog;
        return toSrgb(1 - std::exp(-v * kExposure));
    };
    return {channel(c.r, kSky.x, kGround.x, kLightColor.x, kFog.x), channel(c.g, kSky.y, kGround.y, kLightColor.y, kFog.y),
            channel(c.b, kSky.z, kGround.z, kLightColor.z, kFog.z), c.a};
}
}  // namespace lighting

// The faces the UI draws with: "display" for titles and big numbers, the text face for the
// rest, DejaVu when either is missing.
inline constexpr const char* kDisplayFontPath = "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf";
inline constexpr const char* kTextFontPath = "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf";
inline constexpr const char* kUiFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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

    // `keepFrames`: finish each frame off-screen too, so readFrame can return it (screenshots);
    // otherwise the frame goes straight onto the window and is never read back. `prepared`:
    // prepare()'s result, taken over; made here when null.
    bool init(std::string& error, std::string& warning, bool keepFrames = false, Prepared* prepared = nullptr);
    // Draws into the renderer's own frame and resolves it onto the bound window framebuffer.
    void draw(Engine& engine, int width, int height, Color cover);
    // The last drawn frame as RGB rows top-down; false before the first frame or when frames
    // are not kept.
    bool readFrame(std::vector<uint8_t>& rgb, int& width, int& height);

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
    struct DrawItem {
        const MeshRenderer* mr;
        float depth;
    };
    struct Trail {
        std::vector<Vec3> points;
        std::vector<float> times;
        uint64_t seen = 0;
        void add(Vec3 p, float t, float minStep);
        void expire(float now, float life);
    };
    struct Mover {
        Vec3 last{};
        Vec3 velocity{};
        bool seen = false;
    };
    static Affine screenFrame(const RectTransform& rt, const Canvas& canvas);

    bool ensureFrame(int width, int height);
    bool ensureKeptFrame(int width, int height);
    void gatherBalls(Engine& e);
    void drawShadowMap(Engine& e);
    void drawMeshes(Engine& e, const Camera& cam, const Mat4& viewProj, const Mat4& proj, int width, int height);
    void drawBallShadows(const Mat4& viewProj);
    void drawNets(Engine& e, const Camera& cam, const Mat4& viewProj, float dt);
    void drawEffects(Engine& e, const Camera& cam, const Mat4& viewProj);
    void resolveFrame(unsigned target, int width, int height);
    void drawSwipe(Engine& e, int width, int height);
    void drawUi(Engine& e, int width, int height);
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
    void useTexture(unsigned texture);
    void flush(const float matrix[16], Blend blend = Blend::Alpha);

    // Each shape at every level of detail (cubes and planes have one level).
    std::array<std::array<Mesh, kLodCount>, 5> meshes_{};
    // The shape drawn for an object whose round outline is `radius` pixels (or texels) across.
    const Mesh& mesh(MeshShape shape, float radius) const;
    static float roundRadius(const SceneObject& o, MeshShape shape);  // in world units
    unsigned shadowProgram_ = 0, batchProgram_ = 0, ballShadowProgram_ = 0;
    int uBallShadowMatrix_ = -1, uBallShadowLight_ = -1;
    unsigned batchVao_ = 0, batchVbo_ = 0;
    unsigned woodTex_ = 0, grainTex_ = 0, glowTex_ = 0;
    unsigned frameFbo_ = 0, frameColor_ = 0, frameDepth_ = 0, resolveFbo_ = 0, resolveColor_ = 0;
    // Desktop: the multisampled colour as a texture, averaged by resolveProgram_ (0: blitted).
    unsigned frameColorTex_ = 0, resolveProgram_ = 0, resolveVao_ = 0;
    bool colorIsTexture_ = false;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    unsigned boundTexture_ = 0;
    int frameW_ = 0, frameH_ = 0, samples_ = 0;
    bool haveFrame_ = false, keepFrames_ = false;
    struct MeshProgram {
        unsigned id = 0;
        int model = -1, viewProj = -1, lightViewProj = -1, normal = -1, color = -1, scale = -1, eye = -1,
            toLight = -1, lightColor = -1, sky = -1, ground = -1, fogColor = -1, fog = -1, viewport = -1, time = -1,
            dim = -1, court = -1, shadowMap = -1, wood = -1, grain = -1;
    };
    std::array<MeshProgram, 8> looks_{};  // one program per look, see shaders::Look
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
    struct Sphere {
        Vec3 centre;
        float radius;
    };
    std::vector<Sphere> balls_;   // every sphere: its shadows on the floor are drawn for it
    std::optional<float> floorTop_;  // the court's surface height, when the scene has one
    std::vector<const SceneObject*> fireBalls_;
    std::vector<NetBall> netBalls_;
    struct Net {
        NetSim sim;
        uint64_t seen = 0;
    };
    std::unordered_map<int32_t, Net> nets_;
    uint64_t drawCount_ = 0;
    std::unordered_map<int32_t, Mover> movers_;
    std::unordered_map<int32_t, Trail> flames_;
    Trail swipe_;
    bool swipeLive_ = false;
    float dim_ = 1;
    double lastTime_ = -1;

    float uiMatrix_[16] = {};
    std::vector<BatchVertex> batch_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<DrawItem> items_;
};

}  // namespace swish
