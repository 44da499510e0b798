/*
 * Simulates a net for each active object with the "net" look and hands its strands to the
 * renderer. produce() works out the time step, has trackBalls() refresh the balls, then steps each
 * NetSim against them and reads back its knots. State is kept by instance id between calls and
 * dropped once its object is no longer found.
 */
#include "court/HoopNet.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Widgets.h"

namespace swish {
namespace {
constexpr float kStrandWidth = 0.035f;

bool isBall(const std::string& look) { return look == "ball" || look == "fireball"; }
Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
}  // namespace

// Each ball's velocity from its motion between drawn frames: what pushes the knots.
void HoopNets::trackBalls(Engine& e) {
    balls_.clear();
    const float dt = e.time().deltaTime();
    // Keeps the entries marked in the previous call and clears their marks for this one. A ball
    // that went unseen loses its entry, so on return it gets no velocity from an old position.
    for (auto it = movers_.begin(); it != movers_.end();) it = it->second.seen ? (it->second.seen = false, ++it) : movers_.erase(it);
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        const MeshRenderer* mr = obj->getComponent<MeshRenderer>();
        if (!mr || mr->shape != MeshShape::Sphere || !isBall(mr->look)) continue;
        const Vec3 p = obj->drawnPose().position;  // where the ball is drawn
        const float radius = 0.5f * std::fabs(obj->lossyScale().x);
        Mover& m = movers_[obj->instanceId()];
        // An all-zero last position means no earlier sighting, which spares a new ball a false
        // leap from the origin. While time stands still the old velocity is kept.
        if (m.last.x != 0 || m.last.y != 0 || m.last.z != 0) m.velocity = dt > 0 ? (p - m.last) / dt : m.velocity;
        m.last = p;
        m.seen = true;
        balls_.push_back({p, radius, m.velocity});
    }
}

void HoopNets::produce(Engine& e, const DrawView* view, DrawnExtras& out) {
    const double now = e.time().timeAsDouble();
    const float dt = lastTime_ < 0 ? 0.0f : float(std::max(0.0, now - lastTime_));
    lastTime_ = now;
    ++frames_;
    trackBalls(e);
    // Without a view the nets are not stepped, but the clock and the ball velocities above stay
    // current.
    if (!view) return;
    for (const auto& obj : e.scene().objects()) {
        if (!obj->activeInHierarchy()) continue;
        const MeshRenderer* mr = obj->getComponent<MeshRenderer>();
        if (!mr || mr->look != "net") continue;
        Net& entry = nets_[obj->instanceId()];
        entry.seen = frames_;
        NetSim& net = entry.sim;
        const SceneObject* o = obj.get();
        net.step(dt, [o](Vec3 p) { return o->transformPoint(p); }, balls_);
        const Color base = mr->drawColor();
        for (int r = 0; r < NetSim::kRows; ++r)
            for (int c = 0; c < NetSim::kColumns; ++c) {
                const Vec3 a = net.knot(r, c);
                // Odd rows sit half a column further round, so the two knots below are c - 1 and c
                // from an even row, c and c + 1 from an odd one. At the seam this leaves
                // 0..kColumns - 1, so knot() has to wrap the column.
                const int next = r % 2 == 0 ? c - 1 : c + 1;
                // Lower strands sit in the net's own shade.
                const Color col = scaled(base, 1.0f - 0.35f * float(r) / float(NetSim::kRows));
                for (const Vec3& b : {net.knot(r + 1, c), net.knot(r + 1, next)})
                    out.strands.push_back({a, b, kStrandWidth, col});
            }
    }
    // Nets not stamped in this call are dropped, and one that comes back starts with a new NetSim.
    std::erase_if(nets_, [&](const auto& kv) { return kv.second.seen != frames_; });
}

}  // namespace swish
