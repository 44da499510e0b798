/*
 * Gives the engine what is particular to this game: its component types, each under a string name,
 * and the looks and extra sources of its drawing. Both functions only fill the object they are
 * handed and keep no state. GameRun::start calls each once on a new engine, before the first scene
 * is loaded.
 */
#include "app/GameTypes.h"

#include "court/CourtTypes.h"
#include "court/HoopNet.h"
#include "effects/EffectsTypes.h"
#include "effects/FireTrail.h"
#include "effects/SlowMotionLights.h"
#include "game/CameraPunch.h"
#include "game/ComboPitch.h"
#include "game/GoalVibration.h"
#include "game/MenuButton.h"
#include "game/MusicDuck.h"
#include "game/ScorePopup.h"
#include "game/ScoreProgress.h"
#include "game/ScreenDim.h"
#include "game/ShotHint.h"
#include "match/MatchTypes.h"
#include "menus/MenusTypes.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Drawing.h"
#include "shooting/ShootingTypes.h"

namespace swish {
void registerGameComponents(ComponentRegistry& r) {
    registerMatchComponents(r);
    registerShootingComponents(r);
    registerCourtComponents(r);
    registerMenusComponents(r);
    registerEffectsComponents(r);
    // The front end's feedback: none of them changes the match.
    r.add<ScoreProgress>("ScoreProgress");
    // Types from the game folder are added directly here; the other folders go through their own
    // register functions above.
    r.add<ScorePopup>("ScorePopup");
    r.add<CameraPunch>("CameraPunch");
    r.add<MenuButton>("MenuButton");
    r.add<ScreenDim>("ScreenDim");
    r.add<MusicDuck>("MusicDuck");
    r.add<ComboPitch>("ComboPitch");
    r.add<ShotHint>("ShotHint");
    r.add<GoalVibration>("GoalVibration");
}

void addGameDrawing(Drawing& d) {
    d.addLook("ball", {.shading = 1});
    // Designated initializers must follow the order in which the fields are declared, and a field
    // left out keeps its default. The floor's drawLater stays below the 2e5 shared by wall and
    // ceiling.
    d.addLook("floor", {.shading = 2, .castsShadow = false, .drawLater = 1e5f, .isFloor = true});
    d.addLook("board", {.shading = 3, .anchorsCourt = true});
    d.addLook("wall", {.shading = 4, .castsShadow = false, .drawLater = 2e5f});
    d.addLook("metal", {.shading = 5});
    d.addLook("fireball", {.shading = 6});
    d.addLook("ceiling", {.shading = 7, .castsShadow = false, .drawLater = 2e5f});
    d.addLook("net", {.shading = -1, .castsShadow = false});  // drawn as HoopNets' strands
    // Each source is handed over as a unique_ptr, so nothing here holds on to it.
    d.addSource(std::make_unique<SlowMotionLights>());
    d.addSource(std::make_unique<HoopNets>());
    d.addSource(std::make_unique<FireTrails>());
}
}  // namespace swish
