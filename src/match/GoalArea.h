#pragma once
// The goal trigger, just under the ring: a ball tagged "BasketBall" or "BasketBallFire" that
// enters it moving down has passed through the ring from above and scores, once per ball.
//
// Why a rule here and not only a shape: a ball that has dropped through can come back into any
// volume under the ring from below (a floor bounce, the underside of the rim) or rattle out of
// it and in again, and no shape of the volume tells those entries from the first one. The ball's
// motion and its own history do. Placing the volume right under the ring makes "entered moving
// down" mean "came through the ring".
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"
#include "platform/ui/Widgets.h"

namespace swish {

class GameMgr;

class GoalArea final : public Component {
public:
    explicit GoalArea(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<GoalArea>& b);

    void start() override;
    void onTriggerEnter(Collider& other) override;

    Ref<ParticleSystem> psStar;
    Ref<ParticleSystem> psBigStar;
    Ref<GameMgr> gamemanagerscript;
    Ref<AudioClip> hitnetSound;
    Ref<AudioSource> myaudio;
    // The balls that have scored and are still in the scene.
    std::vector<Ref<SceneObject>> scoredballs;
};

}  // namespace swish
