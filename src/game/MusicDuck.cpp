/*
 * Polls the score every frame and ducks one mixer group whenever it differs from the last value
 * seen, a baseline that start() takes and update() moves on.
 */
#include "game/MusicDuck.h"

#include <cassert>

#include "match/GameMgr.h"
#include "platform/reflect/Registry.h"

namespace swish {

void MusicDuck::reflect(TypeBuilder<MusicDuck>& b) {
    b.field("mixer", &MusicDuck::mixer).required();
    b.field("group", &MusicDuck::group);
    b.field("db", &MusicDuck::db);
    b.field("hold", &MusicDuck::hold);
    b.field("release", &MusicDuck::release);
}

void MusicDuck::start() {
    SceneObject* manager = find("GameManager");
    assert(manager && "MusicDuck needs an object named GameManager");
    gm_ = manager ? manager->getComponent<GameMgr>() : nullptr;
    // Starting from the current score keeps points already there from causing a dip.
    lastScore_ = gm_ ? gm_->score : 0;
}

void MusicDuck::update() {
    const GameMgr* gm = gm_.get();
    if (!gm || gm->score == lastScore_) return;
    lastScore_ = gm->score;
    if (mixer) mixer->duck(group, db, hold, release);
}

}  // namespace swish
