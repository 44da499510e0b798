#include "match/GoalArea.h"

#include <cassert>

#include "match/GameMgr.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"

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
    const std::string& tag = other.object().tag();
    if (tag != "BasketBall" && tag != "BasketBallFire") return;
    myaudio->clip = hitnetSound;
    myaudio->play();
    gamemanagerscript->addScore();
    // Chosen by the bonus flag after the goal counted, not by the ball's tag.
    if (gamemanagerscript->islastshot) psBigStar->play();
    else psStar->play();
}

}  // namespace swish
