#pragma once
// Plays a sound when something hits the hoop. Only a normal ball sets the clip; anything else
// replays whatever the source holds.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class Hoop final : public Component {
public:
    explicit Hoop(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<Hoop>& b);
    void start() override;
    void onCollisionEnter(const Collision& c) override;

    Ref<AudioSource> myaudio;
    Ref<AudioClip> bouncedSound;
};

}  // namespace swish
