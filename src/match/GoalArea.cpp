#include "match/GoalArea.h"

#include <cassert>

#include "match/GameMgr.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/Registry.h"

namespace swish {

void GoalArea::reflect(TypeBuilder<GoalArea>& b) {
    b.field("psStar", &GoalArea::psStar).required();
    b.field("psBigStar", &GoalArea::psBigStar).required();
    b.field("hitnetSound", &GoalArea::hitnetSound);
    b.findsObject("GameManager", "GameMgr");
}

void GoalArea::start() {
    myaudio = object().getComponent<AudioSource>();
    SceneObject* gm = find("GameManager");
    assert(gm && "the scene needs an object named GameManager");
    gamemanagerscript = gm->getComponent<GameMgr>();
}

void GoalArea::onTriggerEnter(Collider& other) {
    SceneObject& ball = other.object();
    const std::string& tag = ball.tag();
    if (tag != "BasketBall" && tag != "BasketBallFire") return;
    const RigidBody* body = other.attachedRigidBody();
    if (!body || !(body->velocity().y < 0)) return;  // from below, or not moving through
    // Forget the balls that are gone, so the list stays as short as the balls in play.
    std::erase_if(scoredballs, [](const Ref<SceneObject>& b) { return !b; });
    for (const Ref<SceneObject>& b : scoredballs)
        if (b.get() == &ball) return;
    scoredballs.emplace_back(&ball);
    myaudio->clip = hitnetSound;
    myaudio->play();
    gamemanagerscript->addScore();
    // Chosen by the bonus flag after the goal counted, not by the ball's tag.
    if (gamemanagerscript->islastshot) psBigStar->play();
    else psStar->play();
}

}  // namespace swish
