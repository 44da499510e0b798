#pragma once
// The goal trigger: every entry of a ball tagged "BasketBall" or "BasketBallFire" is one goal.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Component.h"
#include "platform/scenes/Registry.h"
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
};

}  // namespace swish
