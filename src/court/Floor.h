#pragma once
// Plays the bounce sound when a normal ball hits the floor hard enough.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class Floor final : public Component {
public:
    explicit Floor(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<Floor>& b);
    void start() override;
    void onCollisionEnter(const Collision& c) override;

    Ref<AudioSource> myaudio;
    Ref<AudioClip> bouncedSound;
};

}  // namespace swish
