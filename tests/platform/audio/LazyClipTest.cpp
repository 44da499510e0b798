// Clips made on first use: the length is known before, the synthesis runs once whoever asks
// first (the warming thread of an output or a playing source), and a headless run, which has
// no output, never makes a clip it does not play.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "support/TestEngine.h"

namespace swish {
namespace {

struct Counted {
    std::atomic<int> made{0};
    AudioClip::Synth synth(size_t n) {
        return [this, n] {
            ++made;
            return std::vector<float>(n, 0.5f);
        };
    }
};

TEST(LazyClip, LengthIsKnownBeforeAndTheSynthesisRunsOnce) {
    test::TestEngine te;
    Counted c;
    AudioClip& clip = te->audio().addClip("tone", 100, 250, c.synth(250));
    EXPECT_FLOAT_EQ(clip.length(), 2.5f);
    EXPECT_EQ(c.made, 0);
    std::thread other([&] { EXPECT_EQ(clip.samples().size(), 250u); });
    EXPECT_EQ(clip.samples().size(), 250u);
    other.join();
    EXPECT_EQ(c.made, 1);
}

TEST(LazyClip, AnOutputWarmsEveryClipAndWithoutOneNoneIsMade) {
    test::TestEngine te;
    Counted c;
    te->audio().addClip("a", 100, 10, c.synth(10));
    te->audio().addClip("b", 100, 20, c.synth(20));
    te.step(3);
    EXPECT_EQ(c.made, 0) << "no output: nothing to make";
    te->audio().setOutput(std::make_unique<RecordingAudioOutput>());
    for (int i = 0; i < 1000 && c.made < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(c.made, 2) << "the output's thread makes them without anyone asking";
    EXPECT_EQ(te->audio().clip("a")->samples().size(), 10u);
    EXPECT_EQ(c.made, 2);
}

}  // namespace
}  // namespace swish
