// TEMPORARY scaffold so the core links; the UI module replaces this file.
#include "platform/ui/UiSystem.h"

#include "platform/Platform.h"

namespace swish {
UiSystem::UiSystem(Engine& e) : engine_(e) {}
UiSystem::~UiSystem() = default;
void UiSystem::processPointer() {}
void UiSystem::update() {}
void registerUiComponents(ComponentRegistry&) {}
}  // namespace swish
