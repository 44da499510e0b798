/*
 * Draws burning balls as glow quads added to the frame's extras. Each call finds the active
 * spheres with the fireball look, extends and expires a trail per ball, then turns each trail
 * point into a flame puff and a spark before adding two glows at the ball itself. Trails persist
 * between calls, keyed by instance id, and are dropped once a call no longer meets their ball.
 */
#include "effects/FireTrail.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/math/Hash.h"
#include "platform/math/Mathf.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Widgets.h"

namespace swish {
namespace {
constexpr float kFlameLife = 0.42f;  // scaled seconds a flame puff lives

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
Color mixColor(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void FireTrails::produce(Engine& e, const DrawView* view, DrawnExtras& out) {
    // Returning before frames_ advances leaves the trails as they are when there is no view.
    if (!view) return;
    ++frames_;
    const Vec3 right = view->right, up = view->up;
    const float now = e.time().time();
    auto glow = [&](Vec3 c, Vec3 r, Vec3 u, Color col) { out.glows.push_back({c, r, u, col}); };
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        const MeshRenderer* mr = obj->getComponent<MeshRenderer>();
        if (!mr || mr->shape != MeshShape::Sphere || mr->look != "fireball") continue;
        const SceneObject* ball = obj.get();
        const Vec3 p = ball->drawnPose().position;  // where the ball is drawn
        // Half the x scale is the radius, so a scale of 2 gives 1; fabs keeps it positive under a
        // mirrored scale.
        const float radius = 0.5f * std::fabs(ball->lossyScale().x);
        Flames& flames = trails_[ball->instanceId()];
        flames.seen = frames_;
        Trail& trail = flames.trail;
        trail.add(p, now, radius * 0.25f);
        trail.expire(now, kFlameLife);
        const auto seed = static_cast<uint32_t>(ball->instanceId());
        for (size_t i = 0; i < trail.points.size(); ++i) {
            const float age = now - trail.times[i], t = mathf::clamp01(age / kFlameLife);
            // The time term changes 30 times per unit of scaled time, so a puff holds its size
            // factor briefly instead of changing on every frame.
            const float flick = 0.8f + 0.4f * hash01(seed, uint32_t(i) * 7 + uint32_t(now * 30));
            // Halfway through its life, at age 0.21, a puff measures 1.25 radii before flicker and
            // its alpha is down to 0.275.
            const float size = radius * (1.9f - 1.3f * t) * flick;
            const Vec3 rise{0, age * 1.2f, 0};
            const Color col = mixColor(Color{1, 0.85f, 0.4f, 0.55f}, Color{1, 0.2f, 0.02f, 0.0f}, t);
            glow(trail.points[i] + rise, right * size, up * size, col);
            // Sparks thrown off the trail, drifting up.
            const float sa = 2 * mathf::kPi * hash01(seed, uint32_t(i) * 13 + 1), sh = hash01(seed, uint32_t(i) * 13 + 2);
            const Vec3 fly = (right * std::cos(sa) + up * std::sin(sa)) * (age * 2.2f) + Vec3{0, age * (1 + sh), 0};
            glow(trail.points[i] + fly, right * 0.06f, up * 0.06f, withAlpha(Color{1, 0.8f, 0.3f, 1}, 1 - t));
        }
        // Swings between 0.92 and 1.08 on real time, while the flames follow scaled time.
        const float pulse = 1 + 0.08f * std::sin(float(e.time().realtimeAsDouble()) * 25);
        glow(p, right * radius * 3.2f * pulse, up * radius * 3.2f * pulse, Color{1, 0.45f, 0.08f, 0.8f});
        glow(p, right * radius * 1.8f, up * radius * 1.8f, Color{1, 0.9f, 0.6f, 0.6f});
    }
    std::erase_if(trails_, [&](const auto& kv) { return kv.second.seen != frames_; });
}

}  // namespace swish
