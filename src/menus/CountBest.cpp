/*
 * Shows the stored best score on the object's own text, counting up to it when the animation
 * helper exists and writing it directly when not.
 */
#include "menus/CountBest.h"

#include "effects/Juice.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Widgets.h"

namespace swish {

void CountBest::reflect(TypeBuilder<CountBest>& b) { b.field("duration", &CountBest::duration); }

void CountBest::start() {
    Text* label = getComponent<Text>();
    // Without a text on the same object there is nothing to show.
    if (!label) return;
    const int32_t best = engine().settings().getInt("Best", 0);
    label->setText("0");  // a best of 0 has nothing to count
    if (Juice::Instance) Juice::Instance->NumberCounter(label, 0, best, duration, Juice::Curves::QuadEaseOut());
    else label->setText(std::to_string(best));
}

}  // namespace swish
