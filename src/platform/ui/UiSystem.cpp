// TEMPORARY scaffold so the core links; the UI module replaces this file.
#include "platform/ui/UiSystem.h"

#include "platform/Platform.h"

namespace swish {
struct UiSystem::Impl {};
UiSystem::UiSystem(Engine& e) : engine_(e), impl_(new Impl) {}
UiSystem::~UiSystem() { delete impl_; }
void UiSystem::processPointer() {}
void UiSystem::update() {}
bool UiSystem::screenCenterOf(std::string_view, Vec2&) const { return false; }
void UiSystem::fadeToScene(std::string, Color, float) {}
bool UiSystem::fading() const { return false; }
Color UiSystem::fadeCover() const { return Color::clear(); }
void registerUiComponents(ComponentRegistry&) {}
}  // namespace swish
