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

// The key light's shadow map of what casts, and the spheres' shadows laid on the floor.
namespace swish {
namespace {

constexpr float kShadowHalf = 13;  // world units the shadow map covers either side of its centre
constexpr float kShadowGrid = 64;  // texels: the steps the map's centre moves in
constexpr float kShadowCreep = 0.25f;  // of a texel: how far a caster may move before the map follows it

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


// The whole texels of the map a caster can cover (every shape fits the unit box), a texel
// wider each way for the rasteriser's edge rules.
Rect shadowTexels(const Mat4& lightModel, int size) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        const float lx = (corner & 1) ? 0.5f : -0.5f, ly = (corner & 2) ? 0.5f : -0.5f, lz = (corner & 4) ? 0.5f : -0.5f;
        const Mat4& m = lightModel;  // orthographic: w stays 1
        const float x = m.at(0, 0) * lx + m.at(0, 1) * ly + m.at(0, 2) * lz + m.at(0, 3);
        const float y = m.at(1, 0) * lx + m.at(1, 1) * ly + m.at(1, 2) * lz + m.at(1, 3);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    const float n = float(size);
    auto texel = [n](float c) { return std::clamp((c * 0.5f + 0.5f) * n, 0.0f, n); };
    const float tx0 = std::max(std::floor(texel(x0)) - 1, 0.0f), ty0 = std::max(std::floor(texel(y0)) - 1, 0.0f);
    const float tx1 = std::min(std::ceil(texel(x1)) + 1, n), ty1 = std::min(std::ceil(texel(y1)) + 1, n);
    return {tx0, ty0, std::max(tx1 - tx0, 0.0f), std::max(ty1 - ty0, 0.0f)};
}

// How far, in world units, the farthest corner of the unit box has moved between two model
// matrices (column-major, 16 floats each).
float crept(std::vector<float>::const_iterator a, std::vector<float>::const_iterator b) {
    float most = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const float c[4] = {(corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f, 1};
        float d2 = 0;
        for (int row = 0; row < 3; ++row) {
            float d = 0;
            for (int col = 0; col < 4; ++col) d += (a[col * 4 + row] - b[col * 4 + row]) * c[col];
            d2 += d * d;
        }
        most = std::max(most, d2);
    }
    return std::sqrt(most);
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}


}  // namespace

// Every sphere's shadows fall on the floor: the first floor's top and every sphere.
void Renderer::gatherSpheres(Engine& e) {
    balls_.clear();
    floorTop_.reset();
    const Drawing& drawing = e.drawing();
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        const MeshRenderer* mr = obj->getComponent<MeshRenderer>();
        if (mr && !floorTop_ && drawing.look(mr->look).isFloor)
            floorTop_ = obj->position().y + 0.5f * std::fabs(obj->lossyScale().y);  // an upright box
        if (!mr || mr->shape != MeshShape::Sphere) continue;
        balls_.push_back({obj->drawnPose().position, 0.5f * std::fabs(obj->lossyScale().x)});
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
    gl::BlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
    // Lifted towards the viewer so the floor under it passes the depth test.
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(-1.0f, -4.0f);
    gl::BindVertexArray(batchVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(BatchVertex)), batch_.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
    gl::BindVertexArray(0);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    batch_.clear();
}

void Renderer::drawShadowMap(Engine& e) {
    Camera* cam = Camera::main(e);
    // Centred on the floor a little ahead of the camera, in steps of a coarse grid: the map is
    // drawn again whole each time its centre moves, and a glide would otherwise move it nearly
    // every frame. Wherever it is centred, the world lies on the same texels (the world's
    // origin on a texel's corner), so the shadows' edges neither crawl as the camera glides
    // nor jump when the centre steps.
    Vec3 ahead = cam->object().position() + cam->object().forward() * 8.0f;
    ahead.y = 0;
    const float texel = 2 * kShadowHalf / kShadowSize;
    const float grid = texel * kShadowGrid;
    ahead.x = std::round(ahead.x / grid) * grid;
    ahead.z = std::round(ahead.z / grid) * grid;
    lightViewProj_ = lightMatrix(ahead, lighting::kToLight, kShadowHalf);
    for (int axis = 0; axis < 2; ++axis) {
        const float origin = lightViewProj_.at(axis, 3) * (kShadowSize / 2.0f);  // in texels
        lightViewProj_.at(axis, 3) += (std::round(origin) - origin) * (2.0f / kShadowSize);
    }

    // The casters: everything but what receives (the court and the arena), the spheres (their
    // shadows are worked out on the floor) and the net (none worth its cost). The map is drawn
    // again only when one of them, or the light's view, has moved.
    casters_.clear();
    const Drawing& drawing = e.drawing();
    std::vector<float> key(lightViewProj_.m, lightViewProj_.m + 16);
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        for (MeshRenderer* mr : obj->getComponents<MeshRenderer>()) {
            const Look& look = drawing.look(mr->look);
            if (!look.castsShadow || look.shading < 0 || mr->shape == MeshShape::Sphere) continue;
            const SceneObject::Pose pose = obj->drawnPose();
            const Mat4 model = Mat4::trs(pose.position, pose.rotation, obj->lossyScale());
            key.insert(key.end(), model.m, model.m + 16);
            key.push_back(float(mr->shape));
            casters_.push_back({&mesh(mr->shape, roundRadius(*obj, mr->shape) / texel), model});
        }
    }
    // Most frames only a few casters move (a floating board bobbing), the light's view not at
    // all: the map is drawn again only over the texels what moved covered and now covers, which
    // leaves it as a whole redraw would (a scissor only masks, every texel still sees the same
    // triangles) at a sliver of the cost.
    Rect dirty{0, 0, float(kShadowSize), float(kShadowSize)};
    if (key.size() == shadowKey_.size() && std::equal(key.begin(), key.begin() + 16, shadowKey_.begin())) {
        float x0 = float(kShadowSize), y0 = x0, x1 = 0, y1 = 0;
        constexpr size_t kStride = 17;  // a caster's model and shape
        for (size_t i = 16, c = 0; i < key.size(); i += kStride, ++c) {
            const auto now = key.begin() + ptrdiff_t(i), drawn = shadowKey_.begin() + ptrdiff_t(i);
            if (std::equal(now, now + ptrdiff_t(kStride), drawn)) continue;
            // Drawing the map at all costs a pass of its own, which a software renderer pays in
            // full however few texels it touches. A caster that has crept less than a quarter
            // of a texel since the map drew it (a scoreboard swaying on its cables) stays where
            // the map has it, its shadow lagging it by under a pixel on the screen.
            if (now[16] == drawn[16] && crept(now, drawn) < kShadowCreep * texel) {
                std::copy(drawn, drawn + 16, now);
                std::copy(drawn, drawn + 16, casters_[c].model.m);
                continue;
            }
            for (const std::vector<float>* k : {&key, &shadowKey_}) {
                Mat4 model;
                std::copy(k->begin() + ptrdiff_t(i), k->begin() + ptrdiff_t(i + 16), model.m);
                const Rect r = shadowTexels(lightViewProj_ * model, kShadowSize);
                x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
                x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
            }
        }
        if (shadowLost_) {
            x0 = y0 = 0;
            x1 = y1 = float(kShadowSize);
        }
        if (x1 <= x0 || y1 <= y0) {
            shadowKey_ = std::move(key);
            return;
        }
        dirty = {x0, y0, x1 - x0, y1 - y0};
    }
    shadowKey_ = std::move(key);
    shadowLost_ = false;
    ++shadowMapDraws_;
    const bool part = dirty.width < float(kShadowSize) || dirty.height < float(kShadowSize);

    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::Viewport(0, 0, kShadowSize, kShadowSize);
    if (part) {
        gl::Enable(GL_SCISSOR_TEST);
        gl::Scissor(GLint(dirty.x), GLint(dirty.y), GLsizei(dirty.width), GLsizei(dirty.height));
    }
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.5f, 3.0f);
    gl::UseProgram(shadowProgram_);
    gl::UniformMatrix4fv(uShadowLight_, 1, GL_FALSE, lightViewProj_.m);
    for (const Caster& c : casters_) {
        // A caster wholly outside the part drawn again adds nothing to it.
        if (part && !overlap(shadowTexels(lightViewProj_ * c.model, kShadowSize), dirty)) continue;
        gl::UniformMatrix4fv(uShadowModel_, 1, GL_FALSE, c.model.m);
        gl::BindVertexArray(c.mesh->vao);
        gl::DrawElements(GL_TRIANGLES, c.mesh->count, GL_UNSIGNED_INT, nullptr);
    }
    if (part) gl::Disable(GL_SCISSOR_TEST);
    gl::BindVertexArray(0);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace swish
