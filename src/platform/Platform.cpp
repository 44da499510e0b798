#include "platform/Platform.h"

#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiSystem.h"

#include "platform/reflect/Registry.h"

namespace swish {
void registerPlatformComponents(ComponentRegistry& r) {
    registerPhysicsComponents(r);
    registerAudioComponents(r);
    registerUiComponents(r);
    registerRenderComponents(r);  // after the widgets: the registry lists types in this order
}
}  // namespace swish
