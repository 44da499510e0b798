// The options panel as the scenes author it: its title says where it opened, and its
// vibration switch shows only where the device vibrates (leaving no hole where it does not)
// and keeps its state in the settings.
#include <gtest/gtest.h>

#include "game/Sounds.h"
#include "menus/SoundOptions.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "support/RecordingDevice.h"
#include "support/TestEngine.h"

namespace swish {
namespace {

// The panel as tools/gen_scenes.py lays it out, with the vibration row.
constexpr float kCloseY = -290, kMusicY = 25, kBoxH = 860;

// Loads an authored scene by name into a fresh engine, on a device that either vibrates or does
// not. The device, the sounds and the assets directory go in before loadNow, so the scene's
// objects find them when they first run. A failed load is reported but does not stop the
// constructor.
struct Scene {
    Scene(const char* name, bool vibrates) {
        te->setDevice(std::make_unique<test::RecordingDevice>(log, vibrates));
        addGameSounds(te->audio());
        te->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
        EXPECT_TRUE(te->scenes().loadNow(name)) << te->scenes().error();
        te.step(2);
    }
    SceneObject* find(const char* n) { return te->scene().find(n); }
    test::TestEngine te;
    test::DeviceLog log;
};

TEST(OptionsPanel, TitledOptionsFromTheMenuAndPausedInTheMatch) {
    for (auto [scene, title] : {std::pair{"menu", "OPTIONS"}, std::pair{"game", "PAUSED"}}) {
        Scene s(scene, false);
        SceneObject* t = s.find("OptionsTitle");
        ASSERT_TRUE(t) << scene;
        EXPECT_EQ(t->getComponent<Text>()->text(), title) << scene;
    }
}

TEST(OptionsPanel, TheVibrationSwitchShowsOnlyWhereTheDeviceVibrates) {
    for (const char* scene : {"menu", "game"}) {
        for (bool vibrates : {false, true}) {
            Scene s(scene, vibrates);
            SceneObject* row = s.find("VibrationRow");
            ASSERT_TRUE(row) << scene;
            EXPECT_EQ(row->activeSelf(), vibrates) << scene << (vibrates ? ", vibrates" : ", cannot vibrate");
            // Without it the rows close up round where it was and the box shrinks to them.
            const float rowH = row->getComponent<RectTransform>()->size().y;
            auto* close = s.find("CloseButton")->getComponent<RectTransform>();
            auto* music = s.find("MusicSlider")->getComponent<RectTransform>();
            auto* box = s.find("OptionsBox")->getComponent<RectTransform>();
            // Without the row the box loses rowH of height, half from each side of its centre.
            // With a row 100 high the shift is 50: the close button rises from -290 to -240, the
            // music slider drops from 25 to -25 and the box shrinks from 860 to 760.
            const float shift = vibrates ? 0 : rowH / 2;
            EXPECT_NEAR(close->anchoredPosition().y, kCloseY + shift, 1e-3f) << scene;
            EXPECT_NEAR(music->anchoredPosition().y, kMusicY - shift, 1e-3f) << scene;
            EXPECT_NEAR(box->size().y, kBoxH - 2 * shift, 1e-3f) << scene;
        }
    }
}

TEST(OptionsPanel, TheVibrationSwitchFlipsTheSettingAndShowsIt) {
    Scene s("menu", true);
    SceneObject* knob = s.find("VibrationKnob");
    SceneObject* sw = s.find("VibrationSwitch");
    ASSERT_TRUE(knob && sw);
    auto* button = sw->getComponent<Button>();
    auto* track = s.find("VibrationTrack")->getComponent<Image>();
    // The on position is read from the panel, not written down here, so that the second click can
    // be held to bringing the knob back to exactly this x.
    const float onX = knob->localPosition().x;
    EXPECT_GT(onX, 0) << "on by default: the knob at the right";
    const Color onColour = track->color;
    button->click();
    // The second argument is what getInt returns for an absent key. Here and after the second
    // click it is the opposite of the expected value, so a click that stored nothing would fail.
    EXPECT_EQ(s.te->settings().getInt("vibration", 1), 0);
    EXPECT_LT(knob->localPosition().x, 0);
    EXPECT_NE(track->color, onColour);
    button->click();
    EXPECT_EQ(s.te->settings().getInt("vibration", 0), 1);
    EXPECT_EQ(knob->localPosition().x, onX);
    EXPECT_EQ(track->color, onColour);
}

TEST(OptionsPanel, TheSwitchStartsAsTheSettingsSay) {
    // Built by hand because the constructor of Scene loads at once, and the setting has to be
    // stored before the load.
    test::DeviceLog log;
    test::TestEngine te;
    te->setDevice(std::make_unique<test::RecordingDevice>(log, true));
    te->settings().setInt("vibration", 0);
    addGameSounds(te->audio());
    te->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
    ASSERT_TRUE(te->scenes().loadNow("menu")) << te->scenes().error();
    te.step(2);
    EXPECT_LT(te->scene().find("VibrationKnob")->localPosition().x, 0);
}

TEST(OptionsPanel, PlayAsksForFullScreen) {
    Scene s("menu", false);
    auto* button = s.find("PlayButton")->getComponent<Button>();
    button->click();
    // Counted in the device's log, so the click must have reached the device, and exactly once.
    EXPECT_EQ(s.log.fullscreenRequests, 1);
}

}  // namespace
}  // namespace swish
