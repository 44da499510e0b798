#include "platform/Platform.h"

namespace swish {
void registerPlatformComponents(ComponentRegistry& r) {
    registerPhysicsComponents(r);
    registerAudioComponents(r);
    registerUiComponents(r);
}
}  // namespace swish
