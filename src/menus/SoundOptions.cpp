#include "menus/SoundOptions.h"

#include <cassert>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/settings/SettingsStore.h"
#include "platform/tween/Tween.h"

namespace swish {

namespace {
// 0 gives -inf dB, which the mixer takes as silence.
float toDecibels(float volume) { return 20.0f * std::log10(volume); }
}  // namespace

void SoundOptions::reflect(TypeBuilder<SoundOptions>& b) {
    b.field("optionpanel", &SoundOptions::optionpanel).required();
    b.field("volumeSlider", &SoundOptions::volumeSlider).required();
    b.field("musicSlider", &SoundOptions::musicSlider).required();
    b.field("masterMixer", &SoundOptions::masterMixer).required();
    b.method("showoptionpanel", &SoundOptions::showoptionpanel);
    b.method("hideoptionpanel", &SoundOptions::hideoptionpanel);
    b.method("VolumeSlider", &SoundOptions::VolumeSlider);
    b.method("MusicSlider", &SoundOptions::MusicSlider);
}

void SoundOptions::start() {
    assert(volumeSlider && musicSlider && "SoundOptions needs both sliders");
    // The sliders notify their handlers only when the value changes, so an unchanged slider
    // leaves the mixer at its authored level.
    SettingsStore& store = engine().settings();
    volumeSlider->setValue(store.getFloat("masterVolume", 1));
    musicSlider->setValue(store.getFloat("musicVolume", 1));
}

void SoundOptions::update() {
    const Input& in = engine().input();
    if (in.keyDown(Key::Escape) || in.keyDown(Key::Home)) showoptionpanel();
}

void SoundOptions::onApplicationPause(bool paused) {
    // Coming back leaves the panel open and the game stopped.
    if (paused) showoptionpanel();
}

void SoundOptions::showoptionpanel() {
    assert(optionpanel && "SoundOptions needs optionpanel");
    optionpanel->setLocalScale({0.01f, 0.01f, 0.01f});
    optionpanel->setActive(true);
    // Real time: the panel grows while the game stands still.
    tween::scaleTo(*optionpanel, {.scale = {1, 1, 1},
                                  .easetype = EaseType::EaseOutExpo,
                                  .time = 0.5f,
                                  .looptype = LoopType::None,
                                  .ignoretimescale = true});
    engine().time().setTimeScale(0);
}

void SoundOptions::hideoptionpanel() {
    SettingsStore& store = engine().settings();
    store.setFloat("masterVolume", volumeSlider->value());
    store.setFloat("musicVolume", musicSlider->value());
    optionpanel->setActive(false);
    engine().time().setTimeScale(1);
}

void SoundOptions::VolumeSlider(float volume) {
    assert(masterMixer && "SoundOptions needs masterMixer");
    masterMixer->setFloat("Sound", toDecibels(volume));
}

void SoundOptions::MusicSlider(float volume) {
    assert(masterMixer && "SoundOptions needs masterMixer");
    masterMixer->setFloat("Music", toDecibels(volume));
}

}  // namespace swish
