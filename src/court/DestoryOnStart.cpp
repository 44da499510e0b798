/*
 * Schedules the removal once, from start(), so no countdown runs in update().
 */
#include "court/DestoryOnStart.h"

#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"

namespace swish {

namespace {
constexpr float kLifetime = 15;  // scaled seconds
}

void DestoryOnStart::start() { engine().scene().destroy(object(), kLifetime); }

}  // namespace swish
