#pragma once
// The options panel, which doubles as the pause screen: two volume sliders that drive the
// mixer in decibels and persist when the panel closes, and a vibration switch (kept at once,
// hidden on a device that cannot vibrate). While it is open the time scale is 0.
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
    void VibrationSwitch();  // flips the switch

    Ref<SceneObject> optionpanel;
    // Optional: the switch's row (authored hidden, shown where the device vibrates), its knob (at the
    // right when on) and its track (the accent colour when on).
    Ref<SceneObject> vibrationRow;
    Ref<SceneObject> vibrationKnob;
    Ref<Image> vibrationTrack;

private:
    void showVibration();
    Ref<Slider> volumeSlider;
    Ref<Slider> musicSlider;

public:
    Ref<AudioMixer> masterMixer;
};

}  // namespace swish
