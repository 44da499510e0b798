/*
 * Checks how the options panel turns slider positions into mixer decibels, keeps them in the
 * settings, and pauses the game while it is open. The Options fixture builds the panel in code: a
 * slider change calls a SoundOptions handler, which sets the exposed mixer parameter. The first
 * step loads the stored volumes into the sliders, so the wiring must be complete before it.
 * Volumes go to the settings only when the panel is hidden, and the tests on loading and storing
 * run two engines in turn over one settings file to see what survives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <unistd.h>

#include "menus/SoundOptions.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Widgets.h"
#include "support/TestEngine.h"

using namespace swish;

namespace {

// Neither level is 0 dB, so a mixer that loading left alone can be told from one that was set for
// a slider at 1.
constexpr float kSoundLevel = -3, kMusicLevel = -5;  // authored mixer levels

// The options panel as the game scene wires it: two sliders bound to the handlers, a mixer
// exposing "Sound" and "Music".
struct Options {
    // The engine comes first because the references below point into its scene: members are built
    // in this order and destroyed in reverse, so it outlives them.
    test::TestEngine te;
    AudioMixer& mixer = te->scene().addAsset<AudioMixer>("Master", *te.engine);
    SceneObject& panel = te->scene().create("OptionsPanel");
    SceneObject& host = te->scene().create("Options");
    Slider& volume = te->scene().create("VolumeSlider").addComponent<Slider>();
    Slider& music = te->scene().create("MusicSlider").addComponent<Slider>();
    SoundOptions& options = host.addComponent<SoundOptions>();

    explicit Options(float authoredVolume = 1, float authoredMusic = 1, EngineConfig cfg = quiet())
        : te(cfg) {
        mixer.addGroup("Master", "");
        mixer.addGroup("SFX", "Master", kSoundLevel);
        mixer.addGroup("Music", "Master", kMusicLevel);
        mixer.exposeParameter("Sound", "SFX");
        mixer.exposeParameter("Music", "Music");
        volume.setValue(authoredVolume);  // before the bindings: the authored value
        music.setValue(authoredMusic);
        const TypeInfo* info = te->registry().find("SoundOptions");
        // The handler is looked up by name in the registry and bound to this component, so a
        // slider change reaches SoundOptions through reflection and not by a direct call.
        volume.onValueChanged.bindings.push_back({Ref<Component>(&options), info->method("VolumeSlider")});
        music.onValueChanged.bindings.push_back({Ref<Component>(&options), info->method("MusicSlider")});
        panel.setActive(false);
        options.optionpanel = &panel;
        options.masterMixer = &mixer;
        setSliders();
        te.step();  // first activation loads the stored volumes
    }
    static EngineConfig quiet() { return test::TestEngine::quietConfig(); }
    // The sliders are authored but private; the registry writes them as a scene would.
    void setSliders();

    float db(const char* param) const {
        // A value no test expects, so a getFloat that wrote nothing would show up in the
        // comparison as well.
        float v = 12345;
        EXPECT_TRUE(mixer.getFloat(param, v));
        return v;
    }
    float panelScale() const { return panel.localScale().x; }
};

// Resolves the object names in a field's JSON against the live scene. The slider fields need
// nothing more, so component types and assets are answered with empty results.
struct SceneOf final : RefResolver {
    Engine& e;
    explicit SceneOf(Engine& en) : e(en) {}
    int countObjects(std::string_view n) const override { return e.scene().find(n) ? 1 : 0; }
    std::vector<const TypeInfo*> componentTypesOn(std::string_view) const override { return {}; }
    SceneObject* object(std::string_view n) const override { return e.scene().find(n); }
    Asset* asset(std::string_view, std::string_view) const override { return nullptr; }
    bool assetExists(std::string_view, std::string_view) const override { return false; }
};

void Options::setSliders() {
    const TypeInfo* info = te->registry().find("SoundOptions");
    SceneOf scene(*te.engine);
    info->field("volumeSlider")->apply(options, json("VolumeSlider"), scene);
    info->field("musicSlider")->apply(options, json("MusicSlider"), scene);
}

// A fresh settings file for this test.
std::filesystem::path tempSettings() {
    // Process id, suite and test name together keep tests that run at the same time from sharing a
    // file.
    const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "swish-options-" + std::to_string(::getpid()) + "-" + t->test_suite_name() + "-" + t->name() + ".json";
    // Parameterised tests have a slash in their names, as in Table/Decibels, which would otherwise
    // be taken for a directory.
    for (char& ch : name)
        if (ch == '/') ch = '_';
    const auto path = std::filesystem::path(::testing::TempDir()) / name;
    // A file left by an earlier run under the same name would make a first run look like one with
    // stored volumes.
    std::filesystem::remove(path);
    return path;
}

// ---- decibels ----

struct DbCase {
    // The slider position and the level it should give, 20 times the base-ten logarithm of the
    // position: 0.5 gives -6.0206 dB, 0.0001 gives -80, and 0 gives minus infinity.
    float volume;
    float db;
};
class Decibels : public ::testing::TestWithParam<DbCase> {};

TEST_P(Decibels, SlidersDriveTheMixer) {
    const DbCase c = GetParam();
    Options o(0.7f, 0.7f);  // authored away from 1 so that every row is a change
    o.volume.setValue(c.volume);
    o.music.setValue(c.volume);
    for (const char* param : {"Sound", "Music"}) {
        SCOPED_TRACE(testing::Message() << param << " at " << c.volume);
        const float got = o.db(param);
        // Infinity minus infinity is not a number, so EXPECT_NEAR cannot compare this row; the
        // check is for an infinite value with a negative sign.
        if (std::isinf(c.db)) {
            EXPECT_TRUE(std::isinf(got) && got < 0) << got;
        } else {
            EXPECT_NEAR(got, c.db, 1e-4f);
        }
    }
    if (c.volume == 0) {  // silence, not an error
        EXPECT_EQ(o.mixer.groupGain("SFX"), 0);
        EXPECT_EQ(o.mixer.groupGain("Music"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Decibels,
                         ::testing::Values(DbCase{1, 0}, DbCase{0.5f, -6.0206f}, DbCase{0.1f, -20},
                                           DbCase{0.0001f, -80},
                                           DbCase{0, -std::numeric_limits<float>::infinity()}));

// ---- loading ----

struct LoadCase {
    // An empty optional means the key is never written, and the slider then has to come up at the
    // default of 1.
    std::optional<float> storedVolume, storedMusic;
    float authoredVolume, authoredMusic;
    float soundDb, musicDb;  // mixer after the first activation
};
class Loading : public ::testing::TestWithParam<LoadCase> {};

// Loading sets the sliders, and the mixer moves only if that changes a slider's value. Authored at
// 0.5 with nothing stored, the volume moves to 1 and the mixer from -3 to 0 dB. With 0.0001 both
// stored and authored for the music nothing changes, so the mixer stays at -5 and does not go to
// -80.
TEST_P(Loading, StoredVolumesReachSlidersAndChangedOnesTheMixer) {
    const LoadCase c = GetParam();
    const auto path = tempSettings();
    EngineConfig cfg = Options::quiet();
    cfg.settingsPath = path.string();
    {
        // This engine is gone before Options opens the same file, so the volumes have to come from
        // the file and not from memory.
        test::TestEngine pre(cfg);
        if (c.storedVolume) pre->settings().setFloat("masterVolume", *c.storedVolume);
        if (c.storedMusic) pre->settings().setFloat("musicVolume", *c.storedMusic);
    }
    Options o(c.authoredVolume, c.authoredMusic, cfg);
    EXPECT_EQ(o.volume.value(), c.storedVolume.value_or(1));
    EXPECT_EQ(o.music.value(), c.storedMusic.value_or(1));
    EXPECT_NEAR(o.db("Sound"), c.soundDb, 1e-4f);
    EXPECT_NEAR(o.db("Music"), c.musicDb, 1e-4f);
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, Loading,
    ::testing::Values(LoadCase{std::nullopt, std::nullopt, 1, 1, kSoundLevel, kMusicLevel},  // first run, no change
                      LoadCase{std::nullopt, std::nullopt, 0.5f, 1, 0, kMusicLevel},        // first run, moved to 1
                      LoadCase{0.1f, 0.5f, 1, 1, -20, -6.0206f},
                      LoadCase{1, 0.0001f, 1, 0.0001f, kSoundLevel, kMusicLevel}));       // stored = authored

// ---- storing ----

TEST(SoundOptions, VolumesAreStoredOnlyWhenThePanelCloses) {
    const auto path = tempSettings();
    EngineConfig cfg = Options::quiet();
    cfg.settingsPath = path.string();
    {
        Options o(1, 1, cfg);
        o.options.showoptionpanel();
        o.volume.setValue(0.3f);
        EXPECT_NEAR(o.db("Sound"), 20 * std::log10(0.3f), 1e-4f);  // the mixer follows at once
        EXPECT_FALSE(o.te->settings().hasKey("masterVolume"));
        o.options.hideoptionpanel();
        // The -1 default is no slider position used here, so a missing key cannot pass. The music
        // is stored too, although its slider never moved.
        EXPECT_EQ(o.te->settings().getFloat("masterVolume", -1), 0.3f);
        EXPECT_EQ(o.te->settings().getFloat("musicVolume", -1), 1);
        // Moved again and quit with the panel open: not stored.
        o.options.showoptionpanel();
        o.volume.setValue(0.8f);
        o.music.setValue(0.2f);
    }
    // The first engine ended without hiding the panel again, so 0.3 and 1 come back and the later
    // 0.8 and 0.2 are lost.
    Options next(1, 1, cfg);
    EXPECT_EQ(next.volume.value(), 0.3f);
    EXPECT_EQ(next.music.value(), 1);
    std::filesystem::remove(path);
}

// ---- pause screen ----

enum class Trigger { Escape, Home, AppPause, Button };

class Opening : public ::testing::TestWithParam<Trigger> {};

// Each trigger must lead to the same state: panel active, time scale 0, and a panel that grows
// from small to full size. The keys are only queued, so they take effect in the step that follows.
TEST_P(Opening, OpensGrowsOnRealTimeAndStopsTheGame) {
    Options o;
    o.te->time().setTimeScale(0.5f);  // slow motion running
    switch (GetParam()) {
        case Trigger::Escape: o.te->input().queueKey(Key::Escape); break;
        case Trigger::Home: o.te->input().queueKey(Key::Home); break;
        case Trigger::AppPause: o.te->sendApplicationPause(true); break;
        case Trigger::Button: o.options.showoptionpanel(); break;
    }
    // One millisecond is enough to handle the trigger but leaves the growth barely begun, hence a
    // scale still under a half.
    o.te.step(1, 0.001f);
    EXPECT_TRUE(o.panel.activeSelf());
    EXPECT_EQ(o.te->time().timeScale(), 0);
    EXPECT_LT(o.panelScale(), 0.5f);
    o.te.run(0.6f);
    EXPECT_NEAR(o.panelScale(), 1, 1e-4f);  // grown while scaled time stood still
    EXPECT_EQ(o.te->time().timeScale(), 0);
    o.options.hideoptionpanel();
    EXPECT_FALSE(o.panel.activeSelf());
    // Hiding sets the scale to 1 and does not restore the 0.5 that was running before.
    EXPECT_EQ(o.te->time().timeScale(), 1);  // also ends the slow motion
}

INSTANTIATE_TEST_SUITE_P(Triggers, Opening,
                         ::testing::Values(Trigger::Escape, Trigger::Home, Trigger::AppPause, Trigger::Button));

TEST(SoundOptions, EscapeWhileOpenReopensAndResumeLeavesItOpen) {
    Options o;
    o.te->input().queueKey(Key::Escape);
    o.te.run(1);
    ASSERT_NEAR(o.panelScale(), 1, 1e-4f);
    o.te->sendApplicationPause(false);  // coming back changes nothing
    o.te.step();
    EXPECT_TRUE(o.panel.activeSelf());
    EXPECT_EQ(o.panelScale(), 1);
    EXPECT_EQ(o.te->time().timeScale(), 0);
    o.te->input().queueKey(Key::Escape);  // does not close: shrinks and grows again
    o.te.step(1, 0.001f);
    EXPECT_TRUE(o.panel.activeSelf());
    EXPECT_LT(o.panelScale(), 0.5f);
    EXPECT_EQ(o.te->time().timeScale(), 0);
    o.te.run(0.6f);
    EXPECT_NEAR(o.panelScale(), 1, 1e-4f);
}

// No frame runs after the call, so the 0.01 must come from showoptionpanel itself. Starting from 3
// shows that the old scale is overwritten.
TEST(SoundOptions, ShowSetsTheSmallScaleBeforeTheTween) {
    Options o;
    o.panel.setLocalScale({3, 3, 3});
    o.options.showoptionpanel();
    EXPECT_EQ(o.panel.localScale(), (Vec3{0.01f, 0.01f, 0.01f}));
    EXPECT_TRUE(o.panel.activeSelf());
}

}  // namespace
