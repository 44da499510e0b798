/*
 * Draws a frame with OpenGL: lit meshes first, then sprites and particles, then the UI, and last a
 * cover colour over it all. Meshes are drawn straight from buffers uploaded in `init`, while the
 * other shapes are turned into coloured, textured triangles on the CPU and gathered in `batch_`.
 * `flush` sends that batch with one matrix and empties it, so a batch must be flushed before the
 * next shapes need a different matrix. One atlas texture, bound once per frame, serves both text
 * and solid shapes. `init` must succeed, with a GL context current, before `draw` is called.
 */
#include "platform/window/Renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "platform/window/GlFunctions.h"
#include "platform/window/Meshes.h"
#include "platform/window/Shaders.h"

namespace swish {
namespace {

constexpr float kBakePixels = 96;  // titles are drawn up to about this size; smaller text filters down
// Edge of a particle square at birth, in world units; `drawEffects` shrinks it with age.
constexpr float kParticleSize = 0.15f;

// Column-major, as GL expects: row r of column c sits at c * 4 + r. The result is a times b, so b
// acts on a point first. `out` must not be `a` or `b`, because it is written while they are still
// being read.
void multiply(const float a[16], const float b[16], float out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = s;
        }
}

GLuint compile(GLenum kind, const char* body, std::string& error) {
    GLuint s = gl::CreateShader(kind);
    // GL joins the two strings, so the shared header comes ahead of the body in both kinds of
    // shader.
    const char* parts[] = {shaders::kHeader, body};
    gl::ShaderSource(s, 2, parts, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled so that the message is a valid string even if the driver writes no log.
        char log[1024] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 with `error` filled on failure, having deleted whatever it had made by then, so the
// caller has nothing to clean up.
GLuint link(const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        gl::DeleteShader(vs);
        return 0;
    }
    GLuint p = gl::CreateProgram();
    gl::AttachShader(p, vs);
    gl::AttachShader(p, fs);
    gl::LinkProgram(p);
    // Deleting an attached shader only marks it: GL keeps it until the program goes, so the
    // destructor needs to delete just the programs.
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

// Deterministic pseudo-random value in 0..1 for particle i of an effect.
float hash01(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The 24 bits left after the shift fit a float exactly, so the largest result is 16777215 /
    // 16777216, just under 1.
    return float(h >> 8) / float(1u << 24);
}

// Scales the alpha rather than replacing it: 0.8 faded by 0.5 gives 0.4.
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

}  // namespace

// The context the objects were made in must be current here. `meshProgram_` can stand for the
// whole set because `init` stores it only after both programs link, and nothing later in `init`
// fails.
Renderer::~Renderer() {
    if (!meshProgram_) return;  // never initialised: no GL calls without a context
    for (auto& m : meshes_) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ibo);
    }
    gl::DeleteVertexArrays(1, &batchVao_);
    gl::DeleteBuffers(1, &batchVbo_);
    gl::DeleteTextures(1, &atlas_);
    gl::DeleteProgram(meshProgram_);
    gl::DeleteProgram(batchProgram_);
}

// Only a shader failure returns false, and then no member has been touched. A font that does not
// load is reported through `warning` and the renderer still works.
bool Renderer::init(std::string& error, std::string& warning) {
    GLuint mesh = link(shaders::kMeshVertex, shaders::kMeshFragment, error);
    if (!mesh) return false;
    GLuint batch = link(shaders::kBatchVertex, shaders::kBatchFragment, error);
    if (!batch) {
        gl::DeleteProgram(mesh);
        return false;
    }
    meshProgram_ = mesh;
    batchProgram_ = batch;
    // Looked up once, as locations stay fixed after linking. A name that the linker dropped gives
    // -1, which GL silently ignores when the uniform is set.
    uModel_ = gl::GetUniformLocation(mesh, "uModel");
    uViewProj_ = gl::GetUniformLocation(mesh, "uViewProj");
    uNormal_ = gl::GetUniformLocation(mesh, "uNormalMatrix");
    uColor_ = gl::GetUniformLocation(mesh, "uColor");
    uEye_ = gl::GetUniformLocation(mesh, "uEye");
    uLight_ = gl::GetUniformLocation(mesh, "uLight");
    uSky_ = gl::GetUniformLocation(mesh, "uSky");
    uGround_ = gl::GetUniformLocation(mesh, "uGround");
    uMatrix_ = gl::GetUniformLocation(batch, "uMatrix");
    uAtlas_ = gl::GetUniformLocation(batch, "uAtlas");

    // The unit shapes, uploaded once.
    for (int i = 0; i < int(meshes_.size()); ++i) {
        // The slot number is the `MeshShape` value, and `drawMeshes` picks the mesh by the same
        // number.
        MeshData data = makeMesh(static_cast<MeshShape>(i));
        Mesh& m = meshes_[size_t(i)];
        gl::GenVertexArrays(1, &m.vao);
        // Bound before the rest because the vertex array records the index buffer and attribute
        // pointers set while it is bound; drawing later needs just this one bind.
        gl::BindVertexArray(m.vao);
        gl::GenBuffers(1, &m.vbo);
        gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                       GL_STATIC_DRAW);
        gl::GenBuffers(1, &m.ibo);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                       data.indices.data(), GL_STATIC_DRAW);
        // Attribute 0 is the position, read from offset 0, so it has to stay the first member of
        // `MeshVertex`; attribute 1 is the normal.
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
    // A batch vertex is read as nine floats: position at 0, atlas coordinates at 3, colour at 5.
    // `triangle` and `glyph` fill them in this order, so a change to the layout has to be made in
    // all these places.
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));
    for (GLuint a = 0; a < 3; ++a) gl::EnableVertexAttribArray(a);
    gl::BindVertexArray(0);

    // The atlas: the baked font, or just a white texel when the font is missing.
    std::string fontError;
    // Four bytes make a 2 x 2 one-channel image, white throughout, so the coordinates 0.5, 0.5
    // that `triangle` falls back to read white.
    std::vector<uint8_t> white(4, 255);
    const uint8_t* pixels = white.data();
    int w = 2, h = 2;
    if (font_.load(kUiFontPath, kBakePixels, fontError)) {
        pixels = font_.atlas().data();
        w = font_.atlasWidth();
        h = font_.atlasHeight();
    } else {
        warning = fontError + "; labels will not be drawn";
    }
    gl::GenTextures(1, &atlas_);
    gl::BindTexture(GL_TEXTURE_2D, atlas_);
    // Rows are tightly packed single bytes. With GL's default alignment of 4, the second row of
    // the 2-wide fallback would be read from byte 4, past the end of its four bytes.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    // No mipmaps are uploaded, and the default minifying filter needs them: without this line the
    // texture would be incomplete.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void Renderer::draw(Engine& e, int width, int height, Color cover) {
    gl::Viewport(0, 0, width, height);
    Camera* cam = Camera::main(e);
    // Without a main camera the frame is cleared to black and the world is skipped, but the UI and
    // the cover are still drawn.
    Color bg = cam ? cam->background : Color::black();
    gl::ClearColor(bg.r, bg.g, bg.b, 1);
    // A clear obeys the depth mask, so depth writing must be on here or the old depth values would
    // stay.
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_BLEND);
    // Colours are blended as unpremultiplied: the source is multiplied by its own alpha here.
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, atlas_);

    if (cam) {
        float view[16], proj[16], viewProj[16];
        cam->viewMatrix(view);
        cam->projectionMatrix(proj);
        // The view matrix acts first, then the projection.
        multiply(proj, view, viewProj);
        gl::Enable(GL_DEPTH_TEST);
        gl::DepthFunc(GL_LEQUAL);
        drawMeshes(e, *cam, viewProj);
        gl::DepthMask(GL_FALSE);  // effects blend over the meshes without hiding each other
        drawEffects(e, *cam, viewProj);
        gl::DepthMask(GL_TRUE);
    }

    // From here on the order of drawing alone decides what lies on top.
    gl::Disable(GL_DEPTH_TEST);
    drawUi(e, width, height);
    if (cover.a > 0) {
        rect(Affine{}, {0, 0, float(width), float(height)}, cover);
        // Maps pixels with the origin at the bottom left to GL's -1..1. At a width of 800, x = 0
        // gives -1, x = 400 gives 0 and x = 800 gives 1.
        const float screen[16] = {2.0f / float(width), 0, 0, 0, 0, 2.0f / float(height), 0, 0,
                                  0, 0, 1, 0, -1, -1, 0, 1};
        flush(screen);
    }
}

// Uniforms belong to the program and keep their values between draws, so the camera and light are
// sent once and only the model matrix, normal matrix and colour change per mesh.
void Renderer::drawMeshes(Engine& e, const Camera& cam, const float viewProj[16]) {
    gl::UseProgram(meshProgram_);
    gl::UniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj);
    Vec3 eye = cam.object().position();
    // Passes the address of the first member, which relies on x, y and z being adjacent floats;
    // the colour below is passed the same way.
    gl::Uniform3fv(uEye_, 1, &eye.x);
    const float light[4] = {lighting::kToLight.x, lighting::kToLight.y, lighting::kToLight.z, lighting::kDiffuse};
    gl::Uniform4fv(uLight_, 1, light);
    const float sky[3] = {lighting::kSkyAmbient, lighting::kSkyAmbient, lighting::kSkyAmbient};
    const float ground[3] = {lighting::kGroundAmbient, lighting::kGroundAmbient, lighting::kGroundAmbient};
    gl::Uniform3fv(uSky_, 1, sky);
    gl::Uniform3fv(uGround_, 1, ground);

    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        for (MeshRenderer* mr : obj->getComponents<MeshRenderer>()) {
            Vec3 s = obj->lossyScale();
            // The normal matrix divides by the scale, so an object flattened on any axis is
            // skipped, even if it would still show as a plane.
            if (std::fabs(s.x) < 1e-8f || std::fabs(s.y) < 1e-8f || std::fabs(s.z) < 1e-8f) continue;
            Quat q = obj->rotation();
            Vec3 p = obj->position();
            Vec3 ax = q * Vec3::right(), ay = q * Vec3::up(), az = q * Vec3::forward();
            Vec3 cx = ax * s.x, cy = ay * s.y, cz = az * s.z;
            // The columns are the object's rotated axes stretched by its scale, then its position.
            const float model[16] = {cx.x, cx.y, cx.z, 0, cy.x, cy.y, cy.z, 0, cz.x, cz.y, cz.z, 0, p.x, p.y, p.z, 1};
            // Inverse transpose of rotation x scale: rotation x inverse scale.
            Vec3 nx = ax / s.x, ny = ay / s.y, nz = az / s.z;
            // With a scale of 2 along x, the model's x column doubles and this one halves, which
            // keeps normals perpendicular to the stretched surface.
            const float normal[9] = {nx.x, nx.y, nx.z, ny.x, ny.y, ny.z, nz.x, nz.y, nz.z};
            Color c = mr->drawColor();
            gl::UniformMatrix4fv(uModel_, 1, GL_FALSE, model);
            gl::UniformMatrix3fv(uNormal_, 1, GL_FALSE, normal);
            gl::Uniform4fv(uColor_, 1, &c.r);
            // A shape value out of range draws the nearest valid mesh instead of indexing past the
            // array.
            const Mesh& m = meshes_[size_t(std::clamp(int(mr->shape), 0, int(meshes_.size()) - 1))];
            gl::BindVertexArray(m.vao);
            gl::DrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        }
    }
    gl::BindVertexArray(0);
}

// Sprites and particles go into one batch in scene order, with no sorting by distance, and are
// tested against the depth the meshes left behind.
void Renderer::drawEffects(Engine& e, const Camera& cam, const float viewProj[16]) {
    const Vec3 right = cam.object().right(), up = cam.object().up();
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        // Sprites: an unlit quad in the object's own x-y plane.
        for (SpriteRenderer* sr : obj->getComponents<SpriteRenderer>())
            quad(obj->transformPoint({-0.5f, -0.5f, 0}), obj->transformPoint({0.5f, -0.5f, 0}),
                 obj->transformPoint({0.5f, 0.5f, 0}), obj->transformPoint({-0.5f, 0.5f, 0}), sr->color);
        // Particle bursts: camera-facing squares flying out and fading over the duration.
        for (ParticleSystem* ps : obj->getComponents<ParticleSystem>()) {
            // A duration of zero or less would make the division below meaningless.
            if (!ps->isPlaying() || ps->duration <= 0) continue;
            float age = ps->age(), t = mathf::clamp01(age / ps->duration);
            Vec3 origin = obj->position();
            // No particle state is stored. Direction and speed are hashed from the instance id and
            // the particle's index, so a particle gets the same values each frame and moves along
            // one path as the age grows.
            auto seed = static_cast<uint32_t>(ps->instanceId());
            for (int i = 0; i < ps->count; ++i) {
                // Three numbers per particle: particle 0 uses 0, 1 and 2, particle 1 uses 3, 4 and
                // 5, so none share a value.
                auto k = static_cast<uint32_t>(i) * 3;
                // An even height z and an even angle around the axis spread directions evenly over
                // a sphere; two even angles would crowd them at the poles.
                float z = 2 * hash01(seed, k) - 1, a = 2 * mathf::kPi * hash01(seed, k + 1);
                float rxy = std::sqrt(std::max(0.0f, 1 - z * z));
                // Tilts the burst upwards. The push is shorter than the unit direction, so the sum
                // cannot be zero and can be normalised.
                Vec3 dir = (Vec3{rxy * std::cos(a), rxy * std::sin(a), z} + Vec3{0, 0.6f, 0}).normalized();
                // Between half and the full set speed.
                float speed = ps->speed * (0.5f + 0.5f * hash01(seed, k + 2));
                // Slows evenly to a stop at the end of the duration. With speed 4 and duration 1,
                // a particle is 1.5 units out at half time and 2 at the end.
                Vec3 c = origin + dir * (speed * age * (1 - 0.5f * t));
                // Half the edge, which shrinks to 40 percent over the life: 0.075 at the start,
                // 0.03 at the end.
                float h = kParticleSize * (1 - 0.6f * t) * 0.5f;
                Vec3 dx = right * h, dy = up * h;
                // The fade is squared, so at half time a quarter of the alpha is left.
                quad(c - dx - dy, c + dx - dy, c + dx + dy, c - dx + dy, withAlpha(ps->color, (1 - t) * (1 - t)));
            }
        }
    }
    flush(viewProj);
}

void Renderer::drawUi(Engine& e, int width, int height) {
    // Hierarchy order (parents before children, earlier siblings first), then by the sort
    // order of the nearest canvas: the same stacking the UI system hit-tests with.
    struct Item {
        int32_t sort;
        SceneObject* obj;
    };
    std::vector<Item> items;
    // The lambda receives itself as `self` because it cannot call itself by name. `sort` and
    // `onCanvas` are passed by value, so a nested canvas changes them for its own subtree and not
    // for its siblings.
    auto walk = [&](auto& self, SceneObject& o, int32_t sort, bool onCanvas) -> void {
        // Returning here drops the whole subtree, not just this object.
        if (!o.activeSelf() || o.destroyed()) return;
        // The comma makes both assignments depend on the `if`.
        if (const Canvas* c = o.getComponent<Canvas>()) sort = c->sortOrder, onCanvas = true;
        if (onCanvas) items.push_back({sort, &o});
        for (SceneObject* child : o.children()) self(self, *child, sort, onCanvas);
    };
    for (const auto& o : e.scene().objects())
        if (!o->parent() && o->activeInHierarchy()) walk(walk, *o, 0, false);
    // It must be stable: objects with equal sort orders keep the order of the walk, which puts
    // children over their parents. Canvases ordered 0, 10, 0 draw as the two zeros in hierarchy
    // order, then the 10.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.sort < b.sort; });
    for (const Item& it : items) drawWidgets(*it.obj);
    const float screen[16] = {2.0f / float(width), 0, 0, 0, 0, 2.0f / float(height), 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    flush(screen);
}

// Where a UI object's local rectangle space lands on the screen: rotation and scale of the
// object and of everything up to its canvas included, so turned widgets draw turned.
Renderer::Affine Renderer::screenFrame(const RectTransform& rt, const Canvas& canvas) {
    const SceneObject& o = rt.object();
    const SceneObject& co = canvas.object();
    const float k = canvas.scaleFactor();
    // The canvas's own rectangle starts at the screen's corner, so its place and rotation in the
    // world do not matter.
    if (&o == &co) return {{0, 0}, {k, 0}, {0, k}};
    const Vec3 pos = o.position(), sc = o.lossyScale(), cpos = co.position(), csc = co.lossyScale();
    const Quat rot = o.rotation(), cinv = co.rotation().inverse();
    // A canvas scaled to zero collapses its widgets to a point instead of producing infinities.
    auto safeDiv = [](float v, float d) { return d != 0 ? v / d : 0.0f; };
    auto map = [&](float x, float y) {
        // Takes a local point to the world, then into the canvas's axes by undoing the canvas's
        // position, rotation and scale, then to pixels. With a factor of 2, an unscaled canvas at
        // the origin and a widget at (100, 50), the widget's own origin lands on (200, 100).
        Vec3 d = cinv * (pos + rot * Vec3{sc.x * x, sc.y * y, 0} - cpos);
        return Vec2{safeDiv(d.x, csc.x) * k, safeDiv(d.y, csc.y) * k};
    };
    const Vec2 origin = map(0, 0);
    // The mapping is affine, so the images of three points define it: the origin and one unit step
    // along each axis.
    return {origin, map(1, 0) - origin, map(0, 1) - origin};
}

// On one object the image is drawn first, then the slider, then the text, so a label lies over its
// own background. Objects with no rectangle or canvas, or faded out completely, add nothing.
void Renderer::drawWidgets(SceneObject& o) {
    RectTransform* rt = o.getComponent<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!canvas) return;
    float alpha = CanvasGroup::effectiveAlpha(o);
    if (alpha <= 0) return;
    const Affine f = screenFrame(*rt, *canvas);
    const Rect r = rt->localRect();
    if (Image* img = o.getComponent<Image>()) {
        Color c = withAlpha(img->color, alpha);
        // A disabled button shows at half its alpha; this affects the image alone, not a label.
        if (Button* b = o.getComponent<Button>(); b && !b->interactable) c.a *= 0.5f;
        // An image that is not filled counts as full. Partial horizontal fills grow from the left,
        // vertical ones from the bottom, and any other method is drawn radially.
        float amount = img->filled ? img->fillAmount() : 1.0f;
        if (amount >= 1)
            rect(f, r, c);
        else if (amount > 0 && img->fillMethod == FillMethod::Horizontal)
            rect(f, {r.x, r.y, r.width * amount, r.height}, c);
        else if (amount > 0 && img->fillMethod == FillMethod::Vertical)
            rect(f, {r.x, r.y, r.width, r.height * amount}, c);
        else if (amount > 0)
            drawRadialFill(f, r, amount, c);
    }
    if (Slider* s = o.getComponent<Slider>()) drawSlider(f, r, s->normalizedValue(), alpha);
    if (Text* t = o.getComponent<Text>(); t && !t->text().empty()) {
        // A scratch list kept between calls to reuse its storage, emptied so that no earlier
        // label's quads remain.
        glyphs_.clear();
        font_.layout(t->text(), r, t->fontSize, t->alignment, glyphs_);
        Color c = withAlpha(t->color, alpha);
        for (const GlyphQuad& g : glyphs_) glyph(f, g, c);
    }
}

// For a height of 40 the track is 12 high and centred, and the handle is a 36 x 36 square. At t =
// 0 the coloured part has no width, so `rect` drops it, and the handle reaches 18 past the left
// edge.
void Renderer::drawSlider(const Affine& f, const Rect& r, float t, float alpha) {
    const float trackH = r.height * 0.3f, trackY = r.y + (r.height - trackH) * 0.5f;
    const float handleX = r.x + t * r.width, k = r.height * 0.45f;
    rect(f, {r.x, trackY, r.width, trackH}, {0.12f, 0.12f, 0.15f, 0.85f * alpha});
    rect(f, {r.x, trackY, handleX - r.x, trackH}, {0.98f, 0.62f, 0.18f, alpha});
    rect(f, {handleX - k, r.y + r.height * 0.5f - k, 2 * k, 2 * k}, {1, 1, 1, alpha});
}

// Clockwise from 12 o'clock, clipped to the rectangle.
void Renderer::drawRadialFill(const Affine& f, const Rect& r, float amount, Color c) {
    const Vec2 mid = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f, end = amount * 2 * mathf::kPi;
    std::vector<float> angles;
    for (int i = 0; i < 64; ++i) angles.push_back(end * float(i) / 64.0f);
    // The corners' own angles are added so that the fan reaches into them instead of cutting them
    // off. In a square they are 45 and 135 degrees, mirrored to 315 and 225; with a quarter
    // filled, the end is at 90 and just the first is used.
    for (float corner : {std::atan2(hw, hh), std::atan2(hw, -hh)}) {
        for (float a : {corner, 2 * mathf::kPi - corner})
            if (a < end) angles.push_back(a);
    }
    // The loop above stops one step short of the end, so the end is added here.
    angles.push_back(end);
    std::sort(angles.begin(), angles.end());
    auto boundary = [&](float a) {
        float dx = std::sin(a), dy = std::cos(a);
        // The distance along the ray to whichever side it meets first. A ray parallel to a pair of
        // sides never meets them, so that distance becomes huge and the other one wins.
        float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f,
                           std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
        return f(mid.x + dx * t, mid.y + dy * t);
    };
    const Vec3 centre = f(mid.x, mid.y);
    // The fan runs clockwise while `quad` runs counter-clockwise, so turning on face culling would
    // hide one of the two.
    for (size_t i = 1; i < angles.size(); ++i) triangle(centre, boundary(angles[i - 1]), boundary(angles[i]), c);
}

void Renderer::triangle(Vec3 a, Vec3 b, Vec3 c, Color col) {
    // Solid shapes take their texture coordinates from a white spot in the atlas, which lets them
    // share a batch with text.
    const Vec2 w = font_.loaded() ? font_.whiteTexel() : Vec2{0.5f, 0.5f};
    for (Vec3 p : {a, b, c}) batch_.push_back({p.x, p.y, p.z, w.x, w.y, col.r, col.g, col.b, col.a});
}

// Corners go counter-clockwise from the bottom left, split along the diagonal from there to the
// top right.
void Renderer::quad(Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, Color col) {
    triangle(bl, br, tr, col);
    triangle(bl, tr, tl, col);
}

void Renderer::rect(const Affine& f, const Rect& r, Color col) {
    // Empty, negative or invisible rectangles add no vertices, so callers need not check for them.
    if (r.width <= 0 || r.height <= 0 || col.a <= 0) return;
    quad(f(r.x, r.y), f(r.x + r.width, r.y), f(r.x + r.width, r.y + r.height), f(r.x, r.y + r.height), col);
}

void Renderer::glyph(const Affine& f, const GlyphQuad& q, Color c) {
    auto v = [&](float x, float y, float s, float t) {
        Vec3 p = f(x, y);
        return BatchVertex{p.x, p.y, 0, s, t, c.r, c.g, c.b, c.a};
    };
    // The bottom edge takes t1 and the top edge t0, because the atlas's t runs opposite to the
    // screen's upward y.
    const BatchVertex bl = v(q.x0, q.y0, q.s0, q.t1), br = v(q.x1, q.y0, q.s1, q.t1);
    const BatchVertex tr = v(q.x1, q.y1, q.s1, q.t0), tl = v(q.x0, q.y1, q.s0, q.t0);
    batch_.insert(batch_.end(), {bl, br, tr, bl, tr, tl});
}

// Vertices carry no matrix of their own, so whatever is in the batch is drawn with this one. An
// empty batch makes no GL calls.
void Renderer::flush(const float matrix[16]) {
    if (batch_.empty()) return;
    gl::UseProgram(batchProgram_);
    gl::UniformMatrix4fv(uMatrix_, 1, GL_FALSE, matrix);
    // Unit 0 is where `draw` bound the atlas.
    gl::Uniform1i(uAtlas_, 0);
    gl::BindVertexArray(batchVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    // Replaces the buffer's storage instead of writing into it, so the driver need not wait for an
    // earlier draw that still reads the old contents.
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(BatchVertex)), batch_.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
    gl::BindVertexArray(0);
    // Keeps the capacity, so later batches seldom allocate.
    batch_.clear();
}

}  // namespace swish
