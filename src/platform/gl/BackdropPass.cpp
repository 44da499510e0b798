#include "platform/gl/Renderer.h"

#include "platform/gl/GlFunctions.h"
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

void push(std::vector<float>& key, std::initializer_list<float> values) { key.insert(key.end(), values); }

}  // namespace

void Renderer::reach(const MeshProgram& p, float low, float high, float skirt) {
    const float v[3] = {low, high, skirt};
    gl::UseProgram(meshProgram_ = p.id);
    gl::Uniform3fv(p.reach, 1, v);
}

Renderer::Backdrop Renderer::chooseBackdrop(const Mat4& viewProj, Vec3 eye, float dim, Color background) {
    // Everything the kept picture depends on: the view, the target (size, samples, resolve),
    // the arena's lights, and each wall and roof as drawn. The fog, vignette and light are
    // constants; the ribbon is drawn live.
    key_.clear();
    key_.insert(key_.end(), viewProj.m, viewProj.m + 16);
    push(key_, {eye.x, eye.y, eye.z, dim, background.r, background.g, background.b, float(sceneW_),
                float(sceneH_), float(samples_), colorIsTexture_ ? 1.0f : 0.0f});
    const size_t head = key_.size();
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
    }
    if (key_.size() == head) return lastBackdropKey_.clear(), Backdrop::Whole;
    Backdrop chosen = Backdrop::Whole;
    if (key_ == backdropKey_) chosen = Backdrop::Laid;
    else if (key_ == lastBackdropKey_ && ensureBackdropTarget()) chosen = Backdrop::Kept;
    lastBackdropKey_.swap(key_);
    if (chosen == Backdrop::Whole) return chosen;
    if (chosen == Backdrop::Kept) backdropKey_ = lastBackdropKey_;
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
    gl::ActiveTexture(GL_TEXTURE0 + kBackdropUnit);
    gl::BindTexture(GL_TEXTURE_2D, backdropTex_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sceneW_, sceneH_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindFramebuffer(GL_FRAMEBUFFER, backdropFbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backdropTex_, 0);
    const bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    if (!ok) return false;
    backdropW_ = sceneW_;
    backdropH_ = sceneH_;
    return true;
}

// The walls and the roof alone in the cleared frame, as a whole frame draws them, and skirts
// below the walls' feet (the walls themselves unchanged, so the kept pixels are the whole
// frame's to the bit); resolved into the backdrop, the frame cleared again for the scene.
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
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
