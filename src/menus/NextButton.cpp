/*
 * Finds the match manager once at start and forwards the button's press to it.
 */
#include "menus/NextButton.h"

#include <cassert>

#include "match/GameMgr.h"
#include "menus/IdleWobble.h"
#include "platform/reflect/Registry.h"

namespace swish {

void NextButton::reflect(TypeBuilder<NextButton>& b) {
    b.method("startnext", &NextButton::startnext);
    b.findsObject("GameManager", "GameMgr");
}

void NextButton::start() {
    startIdleWobble(object(), EaseType::EaseInExpo);
    // The lookup runs once and its result is kept, so startnext relies on start having run. In a
    // build without asserts, a missing object leaves the reference null.
    SceneObject* manager = find("GameManager");
    assert(manager && "NextButton needs an object named GameManager");
    gamemanagerscript = manager ? manager->getComponent<GameMgr>() : nullptr;
}

void NextButton::startnext() {
    assert(gamemanagerscript && "NextButton needs a GameMgr on GameManager");
    gamemanagerscript->StartNextLevel();
}

}  // namespace swish
