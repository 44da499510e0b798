/*
 * Hands the label's own text to the shared effects object at start, to be typed out over the set
 * duration.
 */
#include "menus/TypeTitle.h"

#include "effects/Juice.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Widgets.h"

namespace swish {

void TypeTitle::reflect(TypeBuilder<TypeTitle>& b) { b.field("duration", &TypeTitle::duration); }

void TypeTitle::start() {
    Text* title = getComponent<Text>();
    if (!title || !Juice::Instance) return;  // without the toolkit the title just shows
    // The authored text is the source, so the wording stays with the label.
    Juice::Instance->Typewriter(title, title->text(), duration, false, Juice::Curves::QuadEaseOut());
}

}  // namespace swish
