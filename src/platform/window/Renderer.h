#pragma once
// Draws one frame of an engine's running scene into the current GL context: the camera's
// background, lit meshes, particle bursts and sprites, then every canvas's UI in hierarchy
// order, then the fade cover. Reads the engine's model; never changes it.
#include <array>
#include <string>
#include <vector>

#include "platform/math/Mathf.h"
#include "platform/math/Vec.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/Font.h"

namespace swish {

class Engine;
class Camera;
class SceneObject;

// The scene's light. What the mesh shader computes for a surface of colour `c` and unit
// normal `n` (facing the viewer).
namespace lighting {
inline const Vec3 kToLight = Vec3{-0.4f, 0.8f, -0.45f}.normalized();
inline constexpr float kDiffuse = 0.7f;
inline constexpr float kSkyAmbient = 0.45f;
inline constexpr float kGroundAmbient = 0.25f;
inline Color lit(Color c, Vec3 n) {
    float ambient = mathf::lerpUnclamped(kGroundAmbient, kSkyAmbient, 0.5f + 0.5f * n.y);
    float k = ambient + kDiffuse * std::max(dot(n, kToLight), 0.0f);
    return {mathf::clamp01(c.r * k), mathf::clamp01(c.g * k), mathf::clamp01(c.b * k), c.a};
}
}  // namespace lighting

inline constexpr const char* kUiFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current context with the GL entry points loaded. A missing font is not fatal
    // (labels are then not drawn); `warning` says so.
    bool init(std::string& error, std::string& warning);
    void draw(Engine& engine, int width, int height, Color cover);

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
    };
    struct BatchVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    // A 2D affine map from a widget's local rectangle space to screen pixels.
    struct Affine {
        Vec2 origin{0, 0}, x{1, 0}, y{0, 1};
        Vec3 operator()(float lx, float ly) const {
            return {origin.x + x.x * lx + y.x * ly, origin.y + x.y * lx + y.y * ly, 0};
        }
    };
    static Affine screenFrame(const RectTransform& rt, const Canvas& canvas);

    void drawMeshes(Engine& e, const Camera& cam, const float viewProj[16]);
    void drawEffects(Engine& e, const Camera& cam, const float viewProj[16]);
    void drawUi(Engine& e, int width, int height);
    void drawWidgets(SceneObject& o);
    void drawSlider(const Affine& f, const Rect& r, float t, float alpha);
    void drawRadialFill(const Affine& f, const Rect& r, float amount, Color c);

    void triangle(Vec3 a, Vec3 b, Vec3 c, Color col);
    void quad(Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, Color col);
    void rect(const Affine& f, const Rect& r, Color col);
    void glyph(const Affine& f, const GlyphQuad& q, Color col);
    void flush(const float matrix[16]);

    std::array<Mesh, 5> meshes_{};
    unsigned meshProgram_ = 0, batchProgram_ = 0;
    unsigned batchVao_ = 0, batchVbo_ = 0, atlas_ = 0;
    int uModel_ = -1, uViewProj_ = -1, uNormal_ = -1, uColor_ = -1, uEye_ = -1, uLight_ = -1, uSky_ = -1,
        uGround_ = -1, uMatrix_ = -1, uAtlas_ = -1;
    Font font_;
    std::vector<BatchVertex> batch_;
    std::vector<GlyphQuad> glyphs_;
};

}  // namespace swish
