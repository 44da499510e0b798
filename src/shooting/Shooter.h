#pragma once
// The shot controller: press on the resting ball, swipe, release. The time from the first
// movement to the release sets the speed (quicker is faster), the release point the aim.
#include <cstdint>

#include "platform/camera/Camera.h"
#include "platform/core/Reflect.h"
#include "platform/math/Vec.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"

namespace swish {

class GameMgr;
class CamFollow;

enum class ShotState : int32_t { Prepare = 0, Ready = 1, DirectionAndPower = 2 };

class Shooter final : public Component {
public:
    explicit Shooter(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<Shooter>& b);

    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;

    // The resting ball: hidden keeps the state; shown makes the controller Ready.
    void hideFakeBasketBall();
    void showFakeBasketBall();
    void setStatetoPrepare();

    float shotPower() const { return shotPower_; }
    Vec3 direction() const { return direction_; }
    ShotState state() const { return state_; }

    Ref<SceneObject> FakeBasketBall;
    Ref<Camera> cameraForShooter;
    Ref<Template> ballTemplate;
    Ref<Template> fireballTemplate;
    Ref<SceneObject> shotPoint;

private:
    // A pause drops the gesture under way: a release after it throws nothing.
    void cancelSwipe();
    void ChargeBall();
    void CheckTrigger();
    void CheckShot();
    void ShootBall(float elapseTime);

    // Fixed tuning of the shot, never authored.
    float targetZ = 12;
    float shotPowerMin = 3;
    float shotPowerMax = 12;
    float offsetY = 100;
    float shotTimeMin = 0.2f;
    float shotTimeMax = 0.55f;
    float torque = 30;

    float shotPower_ = 0;
    Vec3 direction_{};
    Ref<SceneObject> objBall;
    Ref<RigidBody> ballBody;
    float startTime = 0;
    Vec2 touchPos{};  // x < 0: no press recorded
    Ref<GameMgr> gamemanagerscript;

public:
    Ref<SceneObject> root;

private:
    Ref<CamFollow> rootscript;
    ShotState state_ = ShotState::Prepare;
};

}  // namespace swish
