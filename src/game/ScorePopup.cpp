#include "game/ScorePopup.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "match/GameMgr.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/Registry.h"

namespace swish {

void ScorePopup::reflect(TypeBuilder<ScorePopup>& b) {
    b.field("label", &ScorePopup::label).required();
    b.field("group", &ScorePopup::group).required();
    b.field("anchor", &ScorePopup::anchor);
    b.field("ringRadius", &ScorePopup::ringRadius);
    b.field("gap", &ScorePopup::gap);
    b.field("rise", &ScorePopup::rise);
    b.field("duration", &ScorePopup::duration);
    b.field("pop", &ScorePopup::pop);
}

void ScorePopup::start() {
    SceneObject* manager = find("GameManager");
    assert(manager && "ScorePopup needs an object named GameManager");
    gm_ = manager ? manager->getComponent<GameMgr>() : nullptr;
    lastScore_ = gm_ ? gm_->score : 0;
    if (group) group->alpha = 0;
}

void ScorePopup::update() {
    const GameMgr* gm = gm_.get();
    if (!gm || !label || !group) return;
    if (gm->score != lastScore_) {
        const int32_t paid = gm->score - lastScore_;
        lastScore_ = gm->score;
        if (paid > 0) {
            label->setText("+" + std::to_string(paid));
            age_ = 0;
        }
    } else if (age_ >= 0) {
        age_ += engine().time().deltaTime();
    }
    if (age_ < 0) return;
    const float t = duration > 0 ? std::min(age_ / duration, 1.0f) : 1.0f;
    place(t);
    if (t >= 1) age_ = -1;
}

void ScorePopup::place(float t) {
    // Rises fast, then slows; fades over the last half; pops in and settles quickly.
    const float ease = 1 - (1 - t) * (1 - t);
    group->alpha = t < 0.5f ? 1.0f : std::max(0.0f, 1 - (t - 0.5f) * 2);
    const float s = 1 + (pop - 1) * std::max(0.0f, 1 - t * 5);
    object().setLocalScale({s, s, 1});
    auto* rt = getComponent<RectTransform>();
    if (!rt) return;
    Vec2 at{0, 0};
    const Camera* cam = Camera::main(engine());
    const Canvas* canvas = rt->canvas();
    if (anchor && cam && canvas && canvas->scaleFactor() > 0) {
        const float k = canvas->scaleFactor();
        const Vec2 size = canvas->size();
        // The ring's highest point on screen, seen from wherever the camera is now.
        const Vec3 c = cam->worldToScreenPoint(anchor->position());
        float top = c.y;
        bool seen = c.z > 0;
        constexpr int kSamples = 16;
        for (int i = 0; i < kSamples && ringRadius > 0; ++i) {
            const float a = 2 * mathf::kPi * float(i) / kSamples;
            const Vec3 p = cam->worldToScreenPoint(
                anchor->transformPoint({ringRadius * std::sin(a), 0, ringRadius * std::cos(a)}));
            seen = seen && p.z > 0;
            top = std::max(top, p.y);
        }
        // Behind the camera (the follow camera past the hoop): the centre of the screen.
        if (seen) {
            // The pop scales about its centre: its bottom stays clear while it is big too.
            const float half = rt->sizeDelta().y * 0.5f * s;
            at = {c.x / k - size.x * 0.5f, top / k - size.y * 0.5f + gap + half};
        }
    }
    rt->setAnchoredPosition({at.x, at.y + rise * ease});
}

}  // namespace swish
