/*
 * Fills the component registry with the game's types, pairing each class with a name. The match,
 * shooting, court, menus and effects groups go in through their own functions, then the feedback
 * components are added here directly, each under its class name as a string.
 */
#include "game/GameTypes.h"

#include "game/CameraPunch.h"
#include "game/ComboPitch.h"
#include "game/GoalVibration.h"
#include "game/MenuButton.h"
#include "game/MusicDuck.h"
#include "game/ScorePopup.h"
#include "game/ScoreProgress.h"
#include "game/ScreenDim.h"
#include "platform/scenes/Registry.h"

namespace swish {
void registerGameComponents(ComponentRegistry& r) {
    registerMatchComponents(r);
    registerShootingComponents(r);
    registerCourtComponents(r);
    registerMenusComponents(r);
    registerEffectsComponents(r);
    // The front end's feedback: none of them changes the match.
    r.add<ScoreProgress>("ScoreProgress");
    r.add<ScorePopup>("ScorePopup");
    r.add<CameraPunch>("CameraPunch");
    r.add<MenuButton>("MenuButton");
    r.add<ScreenDim>("ScreenDim");
    r.add<MusicDuck>("MusicDuck");
    r.add<ComboPitch>("ComboPitch");
    r.add<GoalVibration>("GoalVibration");
}
}  // namespace swish
