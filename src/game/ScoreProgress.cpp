/*
 * Eases a fill image towards the level's progress; update() must record the score a new level
 * starts with before it calls progress(), which measures from it.
 */
#include "game/ScoreProgress.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "match/GameMgr.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"

namespace swish {

void ScoreProgress::reflect(TypeBuilder<ScoreProgress>& b) {
    b.field("fill", &ScoreProgress::fill).required();
    b.field("speed", &ScoreProgress::speed);
}

void ScoreProgress::start() {
    SceneObject* manager = find("GameManager");
    assert(manager && "ScoreProgress needs an object named GameManager");
    gm_ = manager ? manager->getComponent<GameMgr>() : nullptr;
    if (fill) fill->setFillAmount(0);
}

float ScoreProgress::progress() const {
    const GameMgr* gm = gm_.get();
    if (!gm || gm->targetscore.empty()) return 0;
    // A level past the end of the list reuses the last target.
    const size_t i = size_t(std::clamp<int32_t>(gm->currentlevel, 0, int32_t(gm->targetscore.size()) - 1));
    const float need = float(gm->targetscore[i] - levelStartScore_);
    if (need <= 0) return 1;
    return std::clamp(float(gm->score - levelStartScore_) / need, 0.0f, 1.0f);
}

void ScoreProgress::update() {
    const GameMgr* gm = gm_.get();
    if (!gm || !fill) return;
    // A new level asks for its target on top of the score it starts with.
    if (gm->currentlevel != level_) {
        // level_ begins at -1, so the first update at level 0 records a starting score too.
        level_ = gm->currentlevel;
        levelStartScore_ = gm->score;
    }
    // Real time: the bar still fills in the bonus shot's slow motion.
    const float k = 1 - std::exp(-speed * engine().time().unscaledDeltaTime());
    const float now = fill->fillAmount();
    const float want = progress();
    // At speed 3, one 0.1 s frame closes about 26% of the gap, as two of 0.05 s do; the last
    // thousandth snaps, since easing alone only creeps closer.
    fill->setFillAmount(std::fabs(want - now) < 1e-3f ? want : now + (want - now) * k);
}

}  // namespace swish
