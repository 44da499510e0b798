#include "court/DestoryOnStart.h"

#include "platform/runtime/Engine.h"

namespace swish {

namespace {
constexpr float kLifetime = 15;  // scaled seconds
}

void DestoryOnStart::start() { engine().scene().destroy(object(), kLifetime); }

}  // namespace swish
