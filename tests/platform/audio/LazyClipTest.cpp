// Clips made on first use: the length is known before, the synthesis runs once whoever asks
// first (the warming thread of an output or a playing source), and a headless run, which has
// no output, never makes a clip it does not play.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/scene/Scene.h"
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

// An output that uploads samples, as OpenAL does: it must only ever be handed a made clip.
class SampleReadingOutput final : public AudioOutput {
public:
    std::vector<bool> startedReady;  // per start: the clip was made when it was handed over
    uint64_t start(const AudioClip& clip, float, bool) override {
        startedReady.push_back(clip.ready());
        return startedReady.size();
    }
    void stop(uint64_t) override {}
    void setGain(uint64_t, float) override {}
};

// The menu's music is asked for as the scene loads, while the output's thread is still making
// it: the source does not make it itself on the game's thread (the first frame would wait for
// the synthesis) but plays, clock running, and hands the clip over once it is made.
TEST(LazyClip, ASourceWaitsForItsClipAndStartsTheVoiceOnceItIsMade) {
    test::TestEngine te;
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::atomic<int> made{0};
    te->audio().addClip("music", 100, 400, [open, &made] {
        open.wait();
        ++made;
        return std::vector<float>(400, 0.25f);
    });
    auto out = std::make_unique<SampleReadingOutput>();
    SampleReadingOutput* reader = out.get();
    // A source that made the clip itself would wait at the gate inside play(): a watchdog opens
    // it after a while, so such a source fails the checks below instead of hanging the test.
    std::atomic<bool> opened{false}, byWatchdog{false};
    auto openGate = [&] {
        if (opened.exchange(true)) return false;
        gate.set_value();
        return true;
    };
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !opened; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (openGate()) byWatchdog = true;
    });
    te->audio().setOutput(std::move(out));  // its thread starts on the clip and waits at the gate
    auto& music = te->scene().create("Music").addComponent<AudioSource>();
    music.clip = te->audio().clip("music");
    music.loop = true;
    music.play();
    te.step(3);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_GT(music.playbackTime(), 0.0f) << "the clock runs while the clip is made";
    EXPECT_TRUE(reader->startedReady.empty()) << "handed over before it was made";
    openGate();
    watchdog.join();
    EXPECT_FALSE(byWatchdog) << "the game's thread waited for the synthesis";
    for (int i = 0; i < 1000 && !music.clip->ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(music.clip->ready());
    te.step(2);
    EXPECT_EQ(reader->startedReady, std::vector<bool>{true}) << "one voice, started once the clip was made";
    EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace swish
