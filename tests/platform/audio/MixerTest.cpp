/*
 * Checks the mixer's arithmetic: decibels become gains, a group's gain is multiplied by those of
 * the groups above it, and a duck lowers a group for a while on top of that. Levels are set
 * through exposed parameters and read back either as decibels with getFloat or as the resulting
 * gain with groupGain. Ducks run on the engine's clock, so their test steps the engine between
 * readings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/AudioMixer.h"
#include "platform/scene/Scene.h"
#include "support/TestEngine.h"

using namespace swish;
using namespace swish::test;

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

// Sound and Music are siblings under Master, each exposed under its own name. Master gets no
// parameter here, so a test that wants to set it exposes one itself.
AudioMixer& makeMixer(TestEngine& te) {
    auto& m = te->scene().addAsset<AudioMixer>("Master", *te);
    m.addGroup("Master", "");
    m.addGroup("Sound", "Master");
    m.addGroup("Music", "Master");
    m.exposeParameter("Sound", "Sound");
    m.exposeParameter("Music", "Music");
    return m;
}
}  // namespace

TEST(Mixer, DecibelsToGain) {
    struct Case {
        float db, gain, tol;
    };
    // The gain is ten to the power of dB over 20, so -20 gives 0.1 and 6.0206 about 2. Minus
    // infinity and not-a-number must both give exactly 0, which their zero tolerance demands.
    const Case cases[] = {
        {0, 1, 0},
        {-20 * std::log10(2.0f), 0.5f, 1e-6f},  // the slider at one half: about -6.02 dB
        {-20, 0.1f, 1e-7f},
        {-80, 1e-4f, 1e-9f},
        {-kInf, 0, 0},
        {6.0206f, 2, 1e-4f},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(AudioMixer::dbToGain(c.db), c.gain, c.tol) << c.db << " dB";
}

TEST(Mixer, ParametersDriveTheirGroupAndEverythingBelowIt) {
    struct Case {
        const char* name;
        float master, sound, music;  // dB; the master group is set directly, not exposed
        float wantSound, wantMusic;
    };
    const float half = -20 * std::log10(2.0f);
    const Case cases[] = {
        {"all at 0 dB", 0, 0, 0, 1, 1},
        {"music at one half", 0, 0, half, 1, 0.5f},
        {"silent sound", 0, -kInf, 0, 0, 1},
        {"master at one half scales both", half, 0, half, 0.5f, 0.25f},
        {"a silent master silences everything", -kInf, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TestEngine te;
        AudioMixer& m = makeMixer(te);
        m.exposeParameter("MasterVolume", "Master");
        ASSERT_TRUE(m.setFloat("MasterVolume", c.master));
        ASSERT_TRUE(m.setFloat("Sound", c.sound));
        ASSERT_TRUE(m.setFloat("Music", c.music));
        EXPECT_NEAR(m.groupGain("Sound"), c.wantSound, 1e-6f) << c.name;
        EXPECT_NEAR(m.groupGain("Music"), c.wantMusic, 1e-6f) << c.name;
        // An unknown or empty group is the master itself.
        EXPECT_NEAR(m.groupGain(""), AudioMixer::dbToGain(c.master), 1e-6f) << c.name;
        EXPECT_NEAR(m.groupGain("Nope"), AudioMixer::dbToGain(c.master), 1e-6f) << c.name;
    }
}

TEST(Mixer, SettingAParameterIsReadBackAndTraced) {
    TestEngine te;
    te.recordTrace();
    AudioMixer& m = makeMixer(te);
    EXPECT_TRUE(m.setFloat("Music", -kInf));
    EXPECT_TRUE(m.setFloat("Sound", -6.0206f));
    EXPECT_FALSE(m.setFloat("Volume", 0));  // not exposed
    float db = 1;
    ASSERT_TRUE(m.getFloat("Music", db));
    EXPECT_EQ(db, -kInf);
    ASSERT_TRUE(m.getFloat("Sound", db));
    EXPECT_EQ(db, -6.0206f);
    EXPECT_FALSE(m.getFloat("Volume", db));
    // Only the two accepted calls are traced; the refused one leaves no event. Minus infinity is
    // traced as text because JSON has no number for it.
    ASSERT_EQ(te.events.size(), 2u);
    EXPECT_EQ(te.events[0]["ev"], "mixer");
    EXPECT_EQ(te.events[0]["param"], "Music");
    EXPECT_EQ(te.events[0]["db"], "-inf");
    EXPECT_EQ(te.events[1]["param"], "Sound");
    EXPECT_NEAR(te.events[1]["db"].get<double>(), -6.0206, 1e-5);
}

// A goal's duck: at full depth at once, held, then back in a straight line in decibels; the
// exposed parameter (the slider's level) reads the same throughout, and other groups are
// untouched.
TEST(Mixer, ADuckDipsAGroupHoldsAndComesBackWithoutTouchingItsParameter) {
    TestEngine te;
    AudioMixer& m = makeMixer(te);
    ASSERT_TRUE(m.setFloat("Music", -6));
    const float slider = AudioMixer::dbToGain(-6);
    // Twelve decibels down, held for 0.5 s, then 0.5 s to return. At 0.75 s half the return is
    // done, leaving -6 dB; at 0.9 s four fifths are done, leaving -2.4.
    m.duck("Music", -12, 0.5f, 0.5f);
    m.duck("Nowhere", -12, 1, 1);  // an unknown group is ignored
    struct Case {
        float at;  // real seconds after the duck
        float duckDb;
    };
    const Case cases[] = {{0, -12}, {0.25f, -12}, {0.5f, -12}, {0.75f, -6}, {0.9f, -2.4f}, {1.0f, 0}, {2, 0}};
    float now = 0;
    for (const Case& c : cases) {
        // The margin allows for rounding in the summed 0.05 steps, which could otherwise fall just
        // short of the target and run one frame too many.
        while (now < c.at - 1e-4f) {
            te.step(1, 0.05f);
            now += 0.05f;
        }
        // The duck multiplies the slider's gain, so the decibels add: -6 and -12 make -18 while it
        // is held.
        EXPECT_NEAR(m.groupGain("Music"), slider * AudioMixer::dbToGain(c.duckDb), 2e-3f) << c.at;
        EXPECT_NEAR(m.duckGain("Music"), AudioMixer::dbToGain(c.duckDb), 2e-3f) << c.at;
        EXPECT_EQ(m.groupGain("Sound"), 1) << c.at;
        float db = 0;
        ASSERT_TRUE(m.getFloat("Music", db));
        EXPECT_EQ(db, -6) << c.at;
    }
    // A duck of the master reaches every group under it.
    m.duck("Master", -20, 1, 0);
    EXPECT_NEAR(m.groupGain("Sound"), 0.1f, 1e-6f);
}
