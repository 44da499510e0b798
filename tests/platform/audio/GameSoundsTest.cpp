#include <gtest/gtest.h>

#include <cmath>

#include "game/Sounds.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "support/TestEngine.h"

using namespace swish;
using namespace swish::test;

TEST(GameSounds, EveryClipIsThereShortAudibleAndTheSameEachRun) {
    struct Case {
        const char* name;
        float minLen, maxLen;
    };
    const Case cases[] = {{"net", 0.1f, 1}, {"bounce", 0.1f, 1}, {"rim", 0.1f, 1.5f}, {"gameover", 0.5f, 3},
                          {"levelup", 0.3f, 2}, {"bonus", 0.5f, 3}, {"lastshot", 0.3f, 1.5f}, {"music", 32, 40}};
    TestEngine a, b;
    addGameSounds(a->audio());
    addGameSounds(b->audio());
    for (const Case& c : cases) {
        const AudioClip* clip = a->audio().clip(c.name);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_EQ(clip->sampleRate(), 22050) << c.name;
        EXPECT_GE(clip->length(), c.minLen) << c.name;
        EXPECT_LE(clip->length(), c.maxLen) << c.name;
        float peak = 0;
        double energy = 0;
        for (float v : clip->samples()) {
            ASSERT_TRUE(std::isfinite(v)) << c.name;
            peak = std::max(peak, std::fabs(v));
            energy += double(v) * v;
        }
        EXPECT_LE(peak, 1.0f) << c.name;
        EXPECT_GT(peak, 0.3f) << c.name;
        EXPECT_GT(std::sqrt(energy / double(clip->samples().size())), 0.01) << c.name;
        EXPECT_EQ(clip->samples(), b->audio().clip(c.name)->samples()) << c.name;
    }
}

// The effects start and end near silence (no click), and the music loop joins up without a
// jump bigger than its own sample-to-sample steps.
TEST(GameSounds, ClipsHaveNoClicksAtTheirEdges) {
    TestEngine te;
    addGameSounds(te->audio());
    for (const char* name : {"net", "bounce", "rim", "gameover", "levelup", "bonus", "lastshot"}) {
        const auto& s = te->audio().clip(name)->samples();
        EXPECT_LT(std::fabs(s.front()), 0.01f) << name;
        EXPECT_LT(std::fabs(s.back()), 0.01f) << name;
    }
    const auto& m = te->audio().clip("music")->samples();
    float maxStep = 0;
    for (size_t i = 1; i < m.size(); ++i) maxStep = std::max(maxStep, std::fabs(m[i] - m[i - 1]));
    EXPECT_LE(std::fabs(m.front() - m.back()), maxStep);
}

// Sixteen bars do not hide a short loop: the music shifted by two, four or eight bars is not
// itself again (a 4-second loop correlates fully at every one of these shifts).
TEST(GameSounds, MusicDoesNotRepeatWithinItsPhrase) {
    TestEngine te;
    addGameSounds(te->audio());
    const AudioClip* clip = te->audio().clip("music");
    const auto& m = clip->samples();
    const size_t bar = size_t(clip->sampleRate()) * 2;  // 120 beats a minute, four to the bar
    for (size_t bars : {2u, 4u, 8u}) {
        const size_t lag = bars * bar;
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < m.size(); ++i) {
            const double x = m[i], y = m[(i + lag) % m.size()];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        EXPECT_LT(xy / std::sqrt(xx * yy), 0.8) << "shifted by " << bars << " bars";
    }
}
