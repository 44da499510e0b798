/*
 * Keeps an audio source's pitch in step with the combo, reading it each update and passing it
 * through pitchFor.
 */
#include "game/ComboPitch.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "match/GameMgr.h"
#include "platform/reflect/Registry.h"

namespace swish {

void ComboPitch::reflect(TypeBuilder<ComboPitch>& b) {
    b.field("semitones", &ComboPitch::semitones);
    b.field("maxSteps", &ComboPitch::maxSteps);
}

void ComboPitch::start() {
    SceneObject* manager = find("GameManager");
    assert(manager && "ComboPitch needs an object named GameManager");
    gm_ = manager ? manager->getComponent<GameMgr>() : nullptr;
    source_ = getComponent<AudioSource>();
    assert(source_ && "ComboPitch needs the goal's AudioSource on its object");
    // Sets the pitch at once, without waiting for the first update.
    update();
}

float ComboPitch::pitchFor(int32_t combo) const {
    const int32_t steps = std::clamp(combo, 0, std::max(maxSteps, 0));
    // Twelve semitones double the pitch: with the defaults, combo 3 gives 2^(3/12), about 1.19,
    // and combos above 8 stay at 2^(8/12), about 1.59.
    return std::exp2(float(steps) * semitones / 12.0f);
}

void ComboPitch::update() {
    const GameMgr* gm = gm_.get();
    if (!gm || !source_) return;
    // The bonus shot's goal is not part of a streak.
    source_->pitch = gm->islastshot ? 1.0f : pitchFor(gm->combo);
}

}  // namespace swish
