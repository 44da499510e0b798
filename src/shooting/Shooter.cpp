#include "shooting/Shooter.h"

#include <cassert>

#include "match/GameMgr.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "shooting/CamFollow.h"

namespace swish {

void Shooter::reflect(TypeBuilder<Shooter>& b) {
    b.field("FakeBasketBall", &Shooter::FakeBasketBall).required();
    b.field("cameraForShooter", &Shooter::cameraForShooter).required();
    b.field("ballTemplate", &Shooter::ballTemplate).required();
    b.field("fireballTemplate", &Shooter::fireballTemplate).required();
    b.field("shotPoint", &Shooter::shotPoint).required();
    b.field("root", &Shooter::root).required();
    b.method("setStatetoPrepare", &Shooter::setStatetoPrepare);
    b.findsObject("GameManager", "GameMgr");
    b.fieldObjectCarries("root", "CamFollow");
}

void Shooter::start() {
    touchPos.x = -1;
    SceneObject* gm = find("GameManager");
    assert(gm && "the scene needs an object named GameManager");
    gamemanagerscript = gm->getComponent<GameMgr>();
    rootscript = root->getComponent<CamFollow>();
}

void Shooter::update() {
    // The pause screen stops the game at time scale 0; Escape opens it in this frame or the last.
    if (engine().time().timeScale() == 0) cancelSwipe();
    switch (state_) {
        case ShotState::Prepare:
            ChargeBall();
            // The frame that shows the resting ball already looks for a press.
            [[fallthrough]];
        case ShotState::Ready: CheckTrigger(); break;
        case ShotState::DirectionAndPower: CheckShot(); break;
    }
}

void Shooter::onApplicationPause(bool paused) {
    if (paused) cancelSwipe();
}

void Shooter::cancelSwipe() {
    touchPos.x = -1;
    // After a shot the state waits out its second with the resting ball hidden: that is no swipe.
    if (state_ == ShotState::DirectionAndPower && FakeBasketBall->activeInHierarchy()) state_ = ShotState::Ready;
}

void Shooter::hideFakeBasketBall() { FakeBasketBall->setActive(false); }

void Shooter::showFakeBasketBall() {
    FakeBasketBall->setActive(true);
    state_ = ShotState::Ready;
}

void Shooter::setStatetoPrepare() {
    // After the bonus shot the state is already Prepare and must stay there.
    if (!gamemanagerscript->islastshot) state_ = ShotState::Prepare;
}

void Shooter::ChargeBall() {
    if (gamemanagerscript->hidefakeball) return;
    FakeBasketBall->setActive(true);
    state_ = ShotState::Ready;
}

void Shooter::CheckTrigger() {
    const Input& in = engine().input();
    if (touchPos.x < 0) {
        if (!in.pointerPressedThisFrame()) return;
        const Vec2 p = in.pointerPosition();
        const Ray ray = cameraForShooter->screenPointToRay(p);
        const auto hit = engine().physics().raycast(ray.origin, ray.direction, 100);
        if (hit && hit->collider && hit->collider->object().tag() == "BasketBallFake") {
            touchPos = p;
            shotPower_ = 0;
        }
        return;
    }
    // The hold is timed from the first frame the pointer is seen away from the press.
    const Vec2 p = in.pointerPosition();
    if (p.x == touchPos.x && p.y == touchPos.y) return;
    touchPos.x = -1;
    startTime = engine().time().time();
    state_ = ShotState::DirectionAndPower;
}

void Shooter::CheckShot() {
    const float now = engine().time().time();
    if (!engine().input().pointerReleasedThisFrame() || !FakeBasketBall->activeInHierarchy()) return;
    ShootBall(now - startTime);
    invoke("setStatetoPrepare", 1);
    objBall.reset();
}

void Shooter::ShootBall(float elapseTime) {
    FakeBasketBall->setActive(false);
    if (!objBall) {
        const Template& tmpl = gamemanagerscript->islastshot ? *fireballTemplate : *ballTemplate;
        SceneObject& ball = engine().scene().instantiate(tmpl, FakeBasketBall->position(), Quat::identity());
        objBall = ball;
        ballBody = ball.getComponent<RigidBody>();
    }

    if (elapseTime < shotTimeMin) {
        shotPower_ = shotPowerMax;
    } else if (elapseTime > shotTimeMax) {
        shotPower_ = shotPowerMin;
    } else {
        // Each product is rounded to a float before the subtraction.
        const float held = 10000 * elapseTime;
        const float lo = 10000 * shotTimeMin;
        const float hi = 10000 * shotTimeMax;
        const float r = (held - lo) / (hi - lo);
        shotPower_ = shotPowerMax - r * (shotPowerMax - shotPowerMin);
    }

    // Aim under the finger, lifted so that slow shots are thrown higher.
    const Vec2 p = engine().input().pointerPosition();
    const Vec3 w = cameraForShooter->screenToWorldPoint({p.x, p.y, targetZ});
    const Vec3 aim{w.x, w.y + offsetY / shotPower_, w.z};
    direction_ = (aim - shotPoint->position()).normalized();
    ballBody->setVelocity(direction_ * shotPower_);
    // Backspin for a ball thrown along the shot point's forward axis.
    ballBody->addTorque(-shotPoint->right() * torque, ForceMode::Force);

    if (gamemanagerscript->islastshot) {
        rootscript->target = objBall;
        gamemanagerscript->LastShotDone();
        gamemanagerscript->hidefakeball = true;
        state_ = ShotState::Prepare;
        engine().time().setTimeScale(0.5f);
    }
}

}  // namespace swish
