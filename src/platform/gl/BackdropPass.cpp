#include "platform/gl/Renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/gl/GlFunctions.h"
#include "platform/gl/TextureUpload.h"
#include "platform/gl/GlProgram.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

// The arena's walls and roof: about half a frame's pixels, in the costliest looks, and the
// same from one frame to the next while the camera rests. They are shaded once into a kept
// backdrop, then laid back each frame by their own meshes with a shader that only fetches the
// kept pixel, so depth, occlusion and the edges against everything live stay exact. The LED
// ribbon's shimmer moves: that strip of the stands is shaded live between the laid parts.
namespace swish {
namespace {

// Heights the ribbon is shaded live between: arenaWall's band (1.0 to 1.6) with a margin wider
// than a pixel at the far end of the arena, so every pixel whose centre is on the band has all
// of its wall samples shaded live, as a whole frame shades them.
constexpr float kRibbonLow = 0.9f, kRibbonHigh = 1.7f;
// How far below its foot a wall reaches in the kept backdrop: at a pixel where the floor meets
// the wall, the wall's samples take the kept colour at the pixel's centre, which may lie below
// the foot. The stands' pattern has no rows below the ribbon, so the wall carries on unchanged.
constexpr float kSkirt = 1.0f;
// A view that has crept from the kept one by at most this many pixels lays the kept backdrop:
// a camera easing to rest (the shooter's glide) is within a pixel of it for a hundred frames
// before its last bits settle. Kept again only from a view that moved less than kStill since
// the frame before, nearly at rest, so the backdrop is not kept anew every frame of the creep.
constexpr float kCreep = 1.0f / 16, kStill = kCreep / 2;
// While the view still moves, the eye follows the motion, not a quarter of a pixel in the
// stands' pattern: the glide's tail, slowing from an eighth of a pixel a frame, lays a backdrop
// kept from a view up to a quarter of a pixel away. Once the view rests, kCreep holds again
// and a backdrop further off is kept anew, so what rests on the screen is exact.
constexpr float kMovingCreep = 1.0f / 4, kMovingKeep = 1.0f / 8;
// Lights easing back up creep too: a share this small of their level is below a colour level.
constexpr float kDimCreep = 1.0f / 1024;

void push(std::vector<float>& key, std::initializer_list<float> values) { key.insert(key.end(), values); }

}  // namespace

void Renderer::reach(const MeshProgram& p, float low, float high, float skirt) {
    const float v[3] = {low, high, skirt};
    gl::UseProgram(meshProgram_ = p.id);
    gl::Uniform3fv(p.reach, 1, v);
}

Renderer::Backdrop Renderer::chooseBackdrop(const Camera& cam, const Mat4& viewProj, const Mat4& proj, Vec3 eye,
                                            float dim) {
    // What the kept picture depends on and must match to the bit: the projection, the target
    // (size, samples, resolve), the background, and each wall and roof as drawn. The fog,
    // vignette and light are constants; the ribbon is drawn live.
    key_.clear();
    key_.insert(key_.end(), proj.m, proj.m + 16);
    const Color bg = cam.background;
    const Vec3 camScale = cam.object().lossyScale();
    push(key_, {bg.r, bg.g, bg.b, camScale.x, camScale.y, camScale.z, float(sceneW_), float(sceneH_),
                float(samples_), colorIsTexture_ ? 1.0f : 0.0f});
    const size_t head = key_.size();
    const SceneObject::Pose seen = cam.object().drawnPose();
    float nearest = kUnreached;  // from the eye to the nearest wall or roof
    for (const DrawItem& it : items_) {
        if (!isBackdrop(it)) continue;
        const Color c = it.mr->drawColor();
        // See-through, it would have to show what moves behind it.
        if (c.a < 1) return lastBackdropKey_.clear(), Backdrop::Whole;
        const SceneObject& o = it.mr->object();
        const SceneObject::Pose pose = o.drawnPose();
        const Vec3 s = o.lossyScale();
        push(key_, {float(it.shading), float(it.mr->shape), pose.position.x, pose.position.y, pose.position.z,
                    pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w, s.x, s.y, s.z, c.r, c.g, c.b});
        // Every shape lies within its unit box.
        for (const Vec3 from : {seen.position, eye}) {
            const Vec3 local = pose.rotation.inverse() * (from - pose.position);
            const Vec3 h{0.5f * std::fabs(s.x), 0.5f * std::fabs(s.y), 0.5f * std::fabs(s.z)};
            const Vec3 out{std::max(std::fabs(local.x) - h.x, 0.0f), std::max(std::fabs(local.y) - h.y, 0.0f),
                           std::max(std::fabs(local.z) - h.z, 0.0f)};
            nearest = std::min(nearest, out.length());
        }
    }
    if (key_.size() == head) return lastBackdropKey_.clear(), Backdrop::Whole;
    const BackdropView view{seen.position, eye, seen.rotation, dim};
    // How far on the screen a wall pixel can have moved between two views, at most: a turn moves
    // it by the turn's angle times the pixels a radian spans, more towards the edges (by
    // 1 + tan^2 of the angle off the axis); a step by the step over the distance to the wall.
    // Perspective only: an orthographic view must match to the bit.
    const bool perspective = proj.m[11] != 0;
    const double spread = 0.5 * std::fabs(proj.m[5]) * double(sceneH_) *
                          (1 + 1 / double(proj.m[0] * proj.m[0]) + 1 / double(proj.m[5] * proj.m[5]));
    auto moved = [&](const BackdropView& a, const BackdropView& b) {
        if (std::fabs(a.dim - b.dim) > kDimCreep) return kUnreached;
        const Quat qa = a.turn, qb = b.turn;
        // The turn's angle from the vector part of qa^-1 qb, which holds a small angle to the
        // float's precision where acos of the dot product would not.
        const double x = double(qa.w) * qb.x - double(qa.x) * qb.w - double(qa.y) * qb.z + double(qa.z) * qb.y;
        const double y = double(qa.w) * qb.y + double(qa.x) * qb.z - double(qa.y) * qb.w - double(qa.z) * qb.x;
        const double z = double(qa.w) * qb.z - double(qa.x) * qb.y + double(qa.y) * qb.x - double(qa.z) * qb.w;
        const double turn = 2 * std::asin(std::min(1.0, std::sqrt(x * x + y * y + z * z)));
        const double step = std::max(double(distance(a.eye, b.eye)), double(distance(a.shadedFrom, b.shadedFrom)));
        if (step == 0 && turn == 0) return 0.0f;
        if (!perspective || nearest <= 0) return kUnreached;
        return float(spread * (turn + step / double(nearest)));
    };
    Backdrop chosen = Backdrop::Whole;
    const bool same = key_ == lastBackdropKey_;
    const float step = same ? moved(view, lastBackdropView_) : kUnreached;  // since the last frame
    const float creep = step <= kStill ? kCreep : kMovingCreep;
    if (key_ == backdropKey_ && moved(view, backdropView_) <= creep) chosen = Backdrop::Laid;
    else if (step <= kMovingKeep && ensureBackdropTarget()) chosen = Backdrop::Kept;
    lastBackdropKey_.swap(key_);
    lastBackdropView_ = view;
    if (chosen == Backdrop::Whole) return chosen;
    if (chosen == Backdrop::Kept) backdropKey_ = lastBackdropKey_, backdropView_ = view;
    gl::UseProgram(layProgram_.id);
    gl::UniformMatrix4fv(layProgram_.viewProj, 1, GL_FALSE, viewProj.m);
    return chosen;
}

// The backdrop's texture at the scene's size, and the program that lays it back: the stands'
// vertex shader, so the laid parts meet the live ribbon exactly.
bool Renderer::ensureBackdropTarget() {
    if (!layProgram_.id) {
        std::string error;
        layProgram_.id = gl::linkProgram(shaders::kMeshVertex, shaders::kBackdropFragment, error,
                                         "#define LOOK 0\n#define REACH\n");
        if (!layProgram_.id) return false;
        layProgram_.model = gl::GetUniformLocation(layProgram_.id, "uModel");
        layProgram_.viewProj = gl::GetUniformLocation(layProgram_.id, "uViewProj");
        layProgram_.reach = gl::GetUniformLocation(layProgram_.id, "uReach");
        gl::UseProgram(layProgram_.id);
        gl::Uniform1i(gl::GetUniformLocation(layProgram_.id, "uBackdrop"), kBackdropUnit);
    }
    if (!backdropFbo_) {
        gl::GenFramebuffers(1, &backdropFbo_);
        gl::GenTextures(1, &backdropTex_);
    }
    if (backdropW_ == sceneW_ && backdropH_ == sceneH_) return true;
    backdropKey_.clear();  // what it held is gone with its storage
    const bool ok = gl::colourTarget(backdropFbo_, backdropTex_, kBackdropUnit, sceneW_, sceneH_, false);
    gl::BindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    if (!ok) return false;
    backdropW_ = sceneW_;
    backdropH_ = sceneH_;
    return true;
}

// The walls and the roof first in the cleared frame, as a whole frame draws them, and skirts
// below the walls' feet (the walls themselves unchanged, so the kept pixels are the whole
// frame's to the bit), resolved into the backdrop. The frame keeps them: the live meshes are
// drawn in front, the floor over the skirts, which lie below it.
void Renderer::keepBackdrop(const MeshView& view) {
    for (const DrawItem& it : items_)
        if (isBackdrop(it)) drawItem(it, shadings_[size_t(it.shading)], view);
    const MeshProgram& wall = shadings_[4];
    reach(wall, -kUnreached, kUnreached, kSkirt);
    for (const DrawItem& it : items_)
        if (it.shading == 4 && it.mr->shape == MeshShape::Cube) drawItem(it, wall, view);
    reach(wall, -kUnreached, kUnreached);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    resolveSamples(backdropFbo_, sceneW_, sceneH_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    gl::Enable(GL_DEPTH_TEST);
    gl::Enable(GL_CULL_FACE);
    meshProgram_ = 0;
}

// The roof and the stands above and below the ribbon laid back, opaque, so without blending;
// the ribbon between them shaded live.
void Renderer::layBackdrop(const MeshView& view) {
    gl::ActiveTexture(GL_TEXTURE0 + kBackdropUnit);
    gl::BindTexture(GL_TEXTURE_2D, backdropTex_);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::Disable(GL_BLEND);
    for (const DrawItem& it : items_) {
        if (!isBackdrop(it)) continue;
        if (it.shading != 4) {
            reach(layProgram_, -kUnreached, kUnreached);
            drawItem(it, layProgram_, view);
            continue;
        }
        reach(layProgram_, kRibbonHigh, kUnreached);
        drawItem(it, layProgram_, view);
        reach(layProgram_, -kUnreached, kRibbonLow);
        drawItem(it, layProgram_, view);
    }
    gl::Enable(GL_BLEND);
    const MeshProgram& wall = shadings_[4];
    reach(wall, kRibbonLow, kRibbonHigh);
    for (const DrawItem& it : items_)
        if (it.shading == 4) drawItem(it, wall, view);
    reach(wall, -kUnreached, kUnreached);
}

}  // namespace swish
