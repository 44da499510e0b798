/*
 * Binds the court's component types to the names they are registered under.
 */
#include "court/CourtTypes.h"

#include "court/AutoMoveAndRotate.h"
#include "court/DestoryOnStart.h"
#include "court/Float.h"
#include "court/Floor.h"
#include "court/GoalHoop.h"
#include "court/Hoop.h"
#include "court/Point.h"
#include "court/SetmaxVelocity.h"
#include "platform/reflect/Registry.h"

namespace swish {
// A new court component needs a line here. HoopNets has none because it derives from DrawSource
// and not from Component.
void registerCourtComponents(ComponentRegistry& r) {
    r.add<AutoMoveAndRotate>("AutoMoveAndRotate");
    r.add<GoalHoop>("GoalHoop");
    r.add<Hoop>("Hoop");
    r.add<Floor>("Floor");
    r.add<SetmaxVelocity>("SetmaxVelocity");
    r.add<DestoryOnStart>("DestoryOnStart");
    r.add<Float>("Float");
    r.add<Point>("Point");
}
}  // namespace swish
