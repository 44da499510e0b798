/*
 * Makes the match components known to the registry under their type names.
 */
#include "match/MatchTypes.h"

#include "match/GameMgr.h"
#include "match/GoalArea.h"
#include "platform/reflect/Registry.h"

namespace swish {
void registerMatchComponents(ComponentRegistry& r) {
    r.add<GameMgr>("GameMgr");
    r.add<GoalArea>("GoalArea");
}
}  // namespace swish
