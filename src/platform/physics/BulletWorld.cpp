// TEMPORARY scaffold so the core links; the physics module replaces this file.
#include <optional>

#include "platform/Platform.h"
#include "platform/physics/PhysicsWorld.h"

namespace swish {
namespace {
class NullWorld final : public PhysicsWorld {
public:
    void step(float) override {}
    std::optional<RaycastHit> raycast(Vec3, Vec3, float) override { return std::nullopt; }
    Vec3 gravity() const override { return g_; }
    void setGravity(Vec3 g) override { g_ = g; }

private:
    Vec3 g_{0, -9.81f, 0};
};
}  // namespace
std::unique_ptr<PhysicsWorld> createBulletWorld(Engine&) { return std::make_unique<NullWorld>(); }
void registerPhysicsComponents(ComponentRegistry&) {}
}  // namespace swish
