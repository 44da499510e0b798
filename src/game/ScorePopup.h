#pragma once
// "+N" over the hoop for every goal, N the points it paid: it pops in, rises and fades. It
// starts just clear of the top of the ring as the camera sees it, so the ring never hides it.
#include <cstdint>

#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/ui/Widgets.h"

namespace swish {

class GameMgr;

class ScorePopup final : public Component {
public:
    explicit ScorePopup(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<ScorePopup>& b);
    void start() override;
    void update() override;

    Ref<Text> label;          // on this object or a child; shows "+N"
    Ref<CanvasGroup> group;   // fades the pop-up
    Ref<SceneObject> anchor;  // the ring's centre: it rises from above the ring
    float ringRadius = 0;     // world units round the anchor, in its x-z plane (0: a point)
    float gap = 24;           // canvas units between the ring's top and the pop-up's bottom
    float rise = 160;         // canvas units over the pop-up's life
    float duration = 1.1f;    // scaled seconds, so it follows the bonus shot's slow motion
    float pop = 1.6f;         // scale at the first frame, easing back to 1

    // Seconds since the last goal; negative before the first.
    float age() const { return age_; }

private:
    void place(float t);
    Ref<GameMgr> gm_;
    int32_t lastScore_ = 0;
    float age_ = -1;
};

}  // namespace swish
