#include "game/ScorePopup.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "match/GameMgr.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"

namespace swish {

void ScorePopup::reflect(TypeBuilder<ScorePopup>& b) {
    b.field("label", &ScorePopup::label).required();
    b.field("group", &ScorePopup::group).required();
    b.field("anchor", &ScorePopup::anchor);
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
    if (anchor && cam && canvas) {
        const Vec3 p = cam->worldToScreenPoint(anchor->position());
        const float k = canvas->scaleFactor();
        // Behind the camera (the follow camera past the hoop): the centre of the screen.
        if (p.z > 0 && k > 0) {
            const Vec2 size = canvas->size();
            at = {p.x / k - size.x * 0.5f, p.y / k - size.y * 0.5f};
        }
    }
    rt->setAnchoredPosition({at.x, at.y + 80 + rise * ease});
}

}  // namespace swish
