/*
 * Writes the stored "Best" setting into its object's text once at start, with 0 when unset.
 */
#include "menus/ShowBest.h"

#include "platform/runtime/Engine.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Widgets.h"

namespace swish {

void ShowBest::start() {
    if (Text* t = getComponent<Text>()) t->setText("Best: " + std::to_string(engine().settings().getInt("Best", 0)));
}

}  // namespace swish
