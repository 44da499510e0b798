#include "platform/gl/Renderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/camera/Camera.h"
#include "platform/gl/ColorOps.h"
#include "platform/math/Hash.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Widgets.h"

// What blends over the lit meshes: the game's strands and glows, sprites, particle bursts.
namespace swish {

using namespace colorops;

// The game's strands (the nets), each a ribbon turned towards the viewer.
void Renderer::drawStrands(const Camera& cam, const Mat4& viewProj) {
    const Vec3 eye = cam.object().position();
    std::vector<Vec3> pts(2);
    std::vector<float> widths(2);
    std::vector<Color> cols(2);
    for (const Strand& s : extras_.strands) {
        pts[0] = s.a;
        pts[1] = s.b;
        widths[0] = widths[1] = s.width;
        cols[0] = cols[1] = s.color;
        ribbon(pts, widths, cols, (eye - s.a).normalized(), false);
    }
    flush(viewProj.m);
}

void Renderer::drawEffects(Engine& e, const Camera& cam, const Mat4& viewProj) {
    const Vec3 right = cam.object().right(), up = cam.object().up(), eye = cam.object().position();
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
            const Vec3 origin = obj->drawnPose().position;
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

    // The game's glows (the fire ball's flames) over the bursts.
    for (const Glow& g : extras_.glows) sprite(g.centre, g.right, g.up, g.color);
    flush(viewProj.m, Blend::Additive);
}

}  // namespace swish
