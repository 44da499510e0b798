/*
 * Ties menu component types to string names in the registry it is handed, with each name spelled
 * like its class. Scenes that carry a component depend on that name, so renaming a class should
 * leave its string alone. Nothing is instantiated here.
 */
#include "menus/MenusTypes.h"

#include "menus/CountBest.h"
#include "menus/LevelTally.h"
#include "menus/NextButton.h"
#include "menus/NextButton1.h"
#include "menus/PanelDim.h"
#include "menus/Play.h"
#include "menus/PulseTagline.h"
#include "menus/RetryButtonEvents.h"
#include "menus/SoundOptions.h"
#include "menus/TypeTitle.h"
#include "platform/reflect/Registry.h"

namespace swish {
void registerMenusComponents(ComponentRegistry& r) {
    r.add<SoundOptions>("SoundOptions");
    r.add<Play>("Play");
    r.add<RetryButtonEvents>("RetryButtonEvents");
    r.add<NextButton>("NextButton");
    r.add<NextButton1>("NextButton1");
    // Where the player sees the effects toolkit.
    r.add<TypeTitle>("TypeTitle");
    r.add<CountBest>("CountBest");
    r.add<PulseTagline>("PulseTagline");
    r.add<LevelTally>("LevelTally");
    r.add<PanelDim>("PanelDim");
}
}  // namespace swish
