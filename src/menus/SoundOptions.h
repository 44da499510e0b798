#pragma once
// The options panel, which doubles as the pause screen: two volume sliders that drive the
// mixer in decibels and persist when the panel closes. While it is open the time scale is 0.
#include "platform/audio/AudioMixer.h"
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/ui/Widgets.h"

namespace swish {

class SoundOptions final : public Component {
public:
    explicit SoundOptions(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<SoundOptions>& b);

    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;

    void showoptionpanel();
    void hideoptionpanel();
    void VolumeSlider(float volume);
    void MusicSlider(float volume);

    Ref<SceneObject> optionpanel;

private:
    Ref<Slider> volumeSlider;
    Ref<Slider> musicSlider;

public:
    Ref<AudioMixer> masterMixer;
};

}  // namespace swish
