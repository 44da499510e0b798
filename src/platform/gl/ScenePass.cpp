#include "platform/gl/Renderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/camera/Camera.h"
#include "platform/gl/GlFunctions.h"
#include "platform/gl/Lighting.h"
#include "platform/engine/Engine.h"

// The lit meshes, each with its look's shading variant, nearest first.
namespace swish {
namespace {

constexpr float kVignette = 0.55f;

}  // namespace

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
    for (const MeshProgram& p : shadings_) {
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
        gl::Uniform1f(p.dim, e.drawing().lightLevel);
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
    const Drawing& drawing = e.drawing();
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        for (MeshRenderer* mr : obj->getComponents<MeshRenderer>()) {
            const Look& look = drawing.look(mr->look);
            if (look.shading < 0) continue;
            if (look.anchorsCourt) {
                const Vec3 b = obj->position();
                court = {b.x, b.z - 1.17f, b.z + 0.95f, 7.6f};
            }
            // Near things first, the big surfaces after them: the software rasteriser then
            // skips shading what they hide.
            const float depth = distance(obj->drawnPose().position, eye) + look.drawLater;
            items_.push_back({mr, depth, look.shading});
        }
    }
    for (const MeshProgram& p : shadings_) {
        gl::UseProgram(p.id);
        gl::Uniform4fv(p.court, 1, court.data());
    }
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });

    const MeshView view{eye, pixelsPerUnit, perspective};
    backdrop_ = chooseBackdrop(cam, viewProj, proj, eye, drawing.lightLevel);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    meshProgram_ = 0;
    if (backdrop_ == Backdrop::Kept) keepBackdrop(view);
    for (const DrawItem& it : items_)
        if (backdrop_ == Backdrop::Whole || !isBackdrop(it))
            drawItem(it, shadings_[size_t(std::min(it.shading, shaders::kShadingCount - 1))], view);
    if (backdrop_ == Backdrop::Laid) layBackdrop(view);
    gl::FrontFace(GL_CCW);
    gl::Disable(GL_CULL_FACE);
    gl::BindVertexArray(0);
}

void Renderer::drawItem(const DrawItem& it, const MeshProgram& p, const MeshView& view) {
    const SceneObject& obj = it.mr->object();
    const Vec3 s = obj.lossyScale();
    if (std::fabs(s.x) < 1e-8f || std::fabs(s.y) < 1e-8f || std::fabs(s.z) < 1e-8f) return;
    // Bodies in flight are drawn between their last two physics steps.
    const SceneObject::Pose pose = obj.drawnPose();
    const Quat q = pose.rotation;
    const Mat4 model = Mat4::trs(pose.position, q, s);
    // Inverse transpose of rotation x scale: rotation x inverse scale.
    const Vec3 ax = q * Vec3::right(), ay = q * Vec3::up(), az = q * Vec3::forward();
    const Vec3 nx = ax / s.x, ny = ay / s.y, nz = az / s.z;
    const float normal[9] = {nx.x, nx.y, nx.z, ny.x, ny.y, ny.z, nz.x, nz.y, nz.z};
    const Color authored = it.mr->drawColor();
    const Color c{lighting::toLinear(authored.r), lighting::toLinear(authored.g), lighting::toLinear(authored.b),
                  authored.a};
    if (p.id != meshProgram_) gl::UseProgram(meshProgram_ = p.id);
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
    const float r = roundRadius(obj, it.mr->shape), far = std::max(distance(pose.position, view.eye) - r, 0.05f);
    const float pixels = r * view.pixelsPerUnit / (view.perspective ? far : 1.0f);
    const Mesh& m = mesh(it.mr->shape, pixels);
    gl::BindVertexArray(m.vao);
    gl::DrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
    if (plane) gl::Enable(GL_CULL_FACE);
}

}  // namespace swish
