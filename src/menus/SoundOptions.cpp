#include "menus/SoundOptions.h"

#include <cassert>
#include <cmath>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/settings/SettingsStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace swish {

namespace {
// 0 gives -inf dB, which the mixer takes as silence.
float toDecibels(float volume) { return 20.0f * std::log10(volume); }

constexpr float kKnobTravel = 45;  // canvas units either side of the track's centre
constexpr Color kSwitchOn{1.0f, 0.56f, 0.13f, 1}, kSwitchOff{0.30f, 0.34f, 0.46f, 1};

// A hidden row leaves no hole: the rows above it come down and those below go up by half its
// height each, and a box behind them all shrinks by its height.
void closeGap(SceneObject& row) {
    const auto* rowRt = row.getComponent<RectTransform>();
    if (!rowRt || !row.parent()) return;
    const float h = rowRt->size().y, y = rowRt->anchoredPosition().y;
    for (SceneObject* o : row.parent()->children()) {
        auto* rt = o == &row ? nullptr : o->getComponent<RectTransform>();
        if (!rt) continue;
        const Vec2 p = rt->anchoredPosition();
        if (std::abs(p.y - y) < rt->size().y / 2 && rt->size().y > 2 * h) {
            rt->setSizeDelta(rt->sizeDelta() - Vec2{0, h});
        } else {
            rt->setAnchoredPosition({p.x, p.y + (p.y > y ? -h / 2 : h / 2)});
        }
    }
}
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
    b.field("vibrationRow", &SoundOptions::vibrationRow);
    b.field("vibrationKnob", &SoundOptions::vibrationKnob);
    b.field("vibrationTrack", &SoundOptions::vibrationTrack);
    b.method("VibrationSwitch", &SoundOptions::VibrationSwitch);
}

void SoundOptions::start() {
    assert(volumeSlider && musicSlider && "SoundOptions needs both sliders");
    // The sliders notify their handlers only when the value changes, so an unchanged slider
    // leaves the mixer at its authored level.
    SettingsStore& store = engine().settings();
    volumeSlider->setValue(store.getFloat("masterVolume", 1));
    musicSlider->setValue(store.getFloat("musicVolume", 1));
    if (SceneObject* row = vibrationRow.get()) {
        if (engine().device().canVibrate()) row->setActive(true);
        else closeGap(*row);
    }
    showVibration();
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

void SoundOptions::VibrationSwitch() {
    SettingsStore& store = engine().settings();
    store.setInt("vibration", store.getInt("vibration", 1) != 0 ? 0 : 1);
    showVibration();
}

void SoundOptions::showVibration() {
    const bool on = engine().settings().getInt("vibration", 1) != 0;
    if (SceneObject* knob = vibrationKnob.get()) {
        const Vec3 p = knob->localPosition();
        knob->setLocalPosition({on ? kKnobTravel : -kKnobTravel, p.y, p.z});
    }
    if (Image* track = vibrationTrack.get()) track->color = on ? kSwitchOn : kSwitchOff;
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
