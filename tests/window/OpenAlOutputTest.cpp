#ifdef SWISH_HAS_WINDOW
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "court/Hoop.h"
#include "game/Sounds.h"
#include "match/GameMgr.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/Camera.h"
#include "platform/core/EngineObject.h"
#include "platform/openal/OpenAlOutput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/sceneio/SceneManager.h"
#include "support/TestEngine.h"

namespace swish {
namespace {

namespace fs = std::filesystem;

// 16-bit PCM frames of a WAV file, channels interleaved.
struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
    bool load(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (b.size() < 12 || std::string(b.data(), 4) != "RIFF" || std::string(b.data() + 8, 4) != "WAVE") return false;
        auto u32 = [&](size_t o) { uint32_t v; std::memcpy(&v, b.data() + o, 4); return v; };
        auto u16 = [&](size_t o) { uint16_t v; std::memcpy(&v, b.data() + o, 2); return v; };
        for (size_t o = 12; o + 8 <= b.size();) {
            std::string id(b.data() + o, 4);
            size_t len = std::min<size_t>(u32(o + 4), b.size() - o - 8);
            if (id == "fmt ") {
                channels = u16(o + 10);
                rate = int(u32(o + 12));
                bits = u16(o + 22);
            } else if (id == "data") {
                samples.resize(len / 2);
                std::memcpy(samples.data(), b.data() + o + 8, samples.size() * 2);
            }
            o += 8 + len + (len & 1);
        }
        return channels > 0 && bits == 16;
    }
};

// A burst of sound in the first channel: where it starts and ends, how loud it peaks, how
// many times it crosses zero (with hysteresis, so the output's dither does not count).
struct Burst {
    size_t begin = 0, end = 0;
    int peak = 0, crossings = 0;
};
std::vector<Burst> bursts(const Wav& w, int threshold) {
    std::vector<Burst> out;
    const auto ch = size_t(w.channels);
    const size_t frames = w.samples.size() / ch;
    const size_t gap = size_t(w.rate) / 20;  // quieter than the threshold this long: a new burst
    for (size_t f = 0, quiet = gap; f < frames; ++f) {
        if (std::abs(w.samples[f * ch]) < threshold) {
            ++quiet;
            continue;
        }
        if (quiet >= gap) out.push_back({f, f, 0, 0});
        quiet = 0;
        out.back().end = f + 1;
    }
    for (Burst& b : out) {
        int sign = 0;
        for (size_t f = b.begin; f < b.end; ++f) {
            int s = w.samples[f * ch];
            b.peak = std::max(b.peak, std::abs(s));
            int now = s > threshold / 3 ? 1 : s < -threshold / 3 ? -1 : sign;
            if (sign && now != sign) ++b.crossings;
            sign = now;
        }
    }
    return out;
}

std::vector<float> sine(float hz, float seconds, float amplitude, int rate = 44100) {
    std::vector<float> s(size_t(seconds * float(rate)));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amplitude * std::sin(2 * 3.14159265f * hz * float(i) / float(rate));
    return s;
}

// OpenAL Soft's "wave" backend writes the mix to a file in real time, so these run without a
// sound card. Its configuration is read once per process, at the first device opened.
class OpenAlWave : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("swish-al-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "alsoft.conf") << "[general]\ndrivers = wave\nchannels = stereo\n"
                                               "sample-type = int16\nfrequency = 44100\n"
                                               "[wave]\nfile = " << (dir_ / "out.wav").string() << "\n";
        ::setenv("ALSOFT_CONF", (dir_ / "alsoft.conf").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    void SetUp() override {
        std::string error;
        out_ = OpenAlOutput::open(error);
        ASSERT_NE(out_, nullptr) << error;
    }
    // Waits for a voice to finish: the backend plays in real time. The bound only keeps a
    // broken backend from hanging the run.
    void waitFor(uint64_t voice) {
        for (int i = 0; i < 1000 && out_->isPlaying(voice); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(out_->isPlaying(voice)) << "the voice never finished";
    }
    // Closes the device (which completes the file) and reads what was played.
    Wav played() {
        out_.reset();
        Wav w;
        EXPECT_TRUE(w.load(dir_ / "out.wav"));
        return w;
    }

    ObjectTable table_;
    std::unique_ptr<OpenAlOutput> out_;
    static fs::path dir_;
};
fs::path OpenAlWave::dir_;

TEST_F(OpenAlWave, PlaysClipsAtTheirPitchLengthAndGain) {
    AudioClip tone(table_, "tone", 22050, sine(440, 0.25f, 0.8f, 22050));
    uint64_t loud = out_->start(tone, 1.0f, false);
    waitFor(loud);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // silence between the two in the file
    uint64_t soft = out_->start(tone, 0.25f, false);
    EXPECT_NE(loud, soft);
    waitFor(soft);
    EXPECT_EQ(out_->bufferCount(), 1u);  // the clip went up once
    EXPECT_EQ(out_->sourceCount(), 1u);  // the finished source was reused

    Wav w = played();
    ASSERT_EQ(w.rate, 44100);
    auto found = bursts(w, 300);
    ASSERT_EQ(found.size(), 2u);
    for (const Burst& b : found) {
        double seconds = double(b.end - b.begin) / w.rate;
        EXPECT_NEAR(seconds, 0.25, 0.02);
        EXPECT_NEAR(b.crossings / (2 * seconds), 440, 25);
    }
    EXPECT_GT(found[0].peak, 8000);
    EXPECT_NEAR(double(found[1].peak) / found[0].peak, 0.25, 0.03);
}

TEST_F(OpenAlWave, StopSilencesALoopAndRunningOutOfSourcesTakesTheOldest) {
    AudioClip hum(table_, "hum", 44100, sine(220, 0.1f, 0.5f));
    AudioClip empty(table_, "empty", 44100, {});

    uint64_t silent = out_->start(empty, 1, false);
    EXPECT_NE(silent, 0u);
    EXPECT_FALSE(out_->isPlaying(silent));

    std::vector<uint64_t> voices;
    for (int i = 0; i < 400; ++i) voices.push_back(out_->start(hum, 0.001f, true));
    EXPECT_EQ(out_->bufferCount(), 1u);
    EXPECT_LT(out_->sourceCount(), 400u) << "the device has no limit; this test needs one";
    EXPECT_FALSE(out_->isPlaying(voices.front()));  // given up for a newer one
    EXPECT_TRUE(out_->isPlaying(voices.back()));
    for (uint64_t v : voices) out_->stop(v);
    for (uint64_t v : voices) EXPECT_FALSE(out_->isPlaying(v));

    // A stopped loop stays stopped, and stopping or changing an unknown voice does nothing.
    out_->stop(voices.back());
    out_->setGain(12345, 0.5f);
    uint64_t again = out_->start(hum, 1, false);
    EXPECT_TRUE(out_->isPlaying(again));
    EXPECT_LE(out_->sourceCount(), voices.size());
}


// --- the game's sound in the mix --------------------------------------------------------

// Mean power of both channels over frames [from, to) of a stereo file.
struct ChannelPower {
    double left = 0, right = 0;
};
ChannelPower power(const Wav& w, size_t from, size_t to) {
    ChannelPower p;
    const size_t frames = w.samples.size() / size_t(w.channels);
    to = std::min(to, frames);
    if (from >= to) return p;
    for (size_t f = from; f < to; ++f) {
        const double l = w.samples[f * 2], r = w.samples[f * 2 + 1];
        p.left += l * l;
        p.right += r * r;
    }
    p.left /= double(to - from);
    p.right /= double(to - from);
    return p;
}
double db(double powerRatio) { return 10 * std::log10(powerRatio); }

// Steps an engine in step with the wall clock, as the window's loop does, so that the mixer's
// real-time duck and the device's playback agree.
struct RealTimeEngine {
    explicit RealTimeEngine(EngineConfig cfg = test::TestEngine::quietConfig()) : te(cfg) {}
    void run(float seconds, const std::function<bool()>& until = {}) {
        const int frames = int(seconds * 60);
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            te.step();
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            if (until && until()) return;
        }
    }
    // Seconds since the device opened, by the wall clock.
    double now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(); }
    test::TestEngine te;
    std::chrono::steady_clock::time_point opened = std::chrono::steady_clock::now();
};

TEST_F(OpenAlWave, ABallStrikingTheRimOffCentreIsHeardOnItsSide) {
    RealTimeEngine rt;
    Engine& e = *rt.te;
    addGameSounds(e.audio());
    e.audio().setOutput(std::move(out_));
    e.scene().create("Eye").addComponent<Camera>();  // at the origin, looking along +z
    // A rim bar across the line of sight, 9 units ahead; the hoop's own object sits centred.
    SceneObject& rim = e.scene().create("Hoop");
    rim.setPosition({0, 0, 9});
    rim.addComponent<BoxCollider>().setSize({4, 0.1f, 0.1f});
    auto& src = rim.addComponent<AudioSource>();
    src.spatial = true;
    auto& hoop = rim.addComponent<Hoop>();
    hoop.bouncedSound = e.audio().clip("rim");
    std::vector<double> hitAt;
    for (float x : {-1.5f, 1.5f}) {
        SceneObject& ball = e.scene().create("Ball");
        ball.setTag("BasketBall");
        ball.setPosition({x, 0.6f, 9});
        ball.addComponent<SphereCollider>().setRadius(0.3f);
        ball.addComponent<RigidBody>().setMass(0.6f);
        rt.run(2, [&] { return src.isPlaying(); });
        ASSERT_TRUE(src.isPlaying()) << "the ball at " << x << " never struck the rim";
        hitAt.push_back(rt.now());
        e.scene().destroy(ball);  // one strike each
        rt.run(1.0f);
    }
    e.audio().setOutput(nullptr);  // closes the device, which completes the file
    Wav w;
    ASSERT_TRUE(w.load(dir_ / "out.wav"));
    ASSERT_EQ(w.channels, 2);
    auto found = bursts(w, 300);
    ASSERT_EQ(found.size(), 2u) << "two strikes, a second apart";
    const ChannelPower left = power(w, found[0].begin, found[0].end), right = power(w, found[1].begin, found[1].end);
    const double leftHit = db(left.left / left.right), rightHit = db(right.right / right.left);
    std::printf("rim strike 1.5 units left: left channel %+.1f dB over the right; 1.5 units right: right %+.1f dB over the left\n",
                leftHit, rightHit);
    EXPECT_GT(leftHit, 2.0);
    EXPECT_GT(rightHit, 2.0);
}

TEST_F(OpenAlWave, AGoalStandsClearAboveTheMusic) {
    RealTimeEngine rt;
    Engine& e = *rt.te;
    addGameSounds(e.audio());
    e.audio().setOutput(std::move(out_));
    e.scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
    ASSERT_TRUE(e.scenes().loadNow("game")) << e.scenes().error();
    rt.run(2.0f);  // the music alone (its last 1.2 seconds are the reference)
    const double musicUntil = rt.now();

    // A ball dropped through the ring from above, as a swished shot arrives.
    GameMgr* gm = e.scene().find("GameManager")->getComponent<GameMgr>();
    SceneObject* goal = e.scene().find("GoalArea");
    const auto* tmpl = static_cast<const Template*>(e.scene().findAsset(Template::kKind, "BasketBall"));
    ASSERT_TRUE(gm && goal && tmpl);
    SceneObject& ball = e.scene().instantiate(*tmpl, goal->position() + Vec3{0, 2.5f, 0}, Quat::identity());
    Ref<SceneObject> ballRef(&ball);
    rt.run(2, [&] { return gm->score > 0; });
    ASSERT_EQ(gm->score, 1) << "the ball did not score";
    const double goalAt = rt.now();
    if (ballRef) e.scene().destroy(*ballRef);  // no floor bounce after it
    rt.run(1.5f);
    e.audio().setOutput(nullptr);

    Wav w;
    ASSERT_TRUE(w.load(dir_ / "out.wav"));
    auto frame = [&](double seconds) { return size_t(std::max(0.0, seconds) * w.rate); };
    auto both = [](ChannelPower p) { return p.left + p.right; };
    const double music = both(power(w, frame(musicUntil - 1.3), frame(musicUntil - 0.1)));
    // The loudest 150 ms around the goal: the swish over the ducked music.
    double loudest = 0;
    for (double t = goalAt - 0.2; t < goalAt + 0.4; t += 0.01)
        loudest = std::max(loudest, both(power(w, frame(t), frame(t + 0.15))));
    // After the swish has died away the music is still held down.
    const double under = both(power(w, frame(goalAt + 0.55), frame(goalAt + 0.75)));
    std::printf("goal %+.1f dB over the music alone; music under the duck %+.1f dB\n", db(loudest / music),
                db(under / music));
    EXPECT_GT(db(loudest / music), 6.0) << "the swish must stand clear above the music";
    EXPECT_LT(db(under / music), -4.0) << "the music dips on a goal";
}

// Each effect at the level the game plays it (its scene source's volume through the mixer),
// one after another through the real output, and the music alone: peak and RMS in dBFS of
// each, printed. The goal is the loudest of the effects, by its peak and by its body.
TEST_F(OpenAlWave, TheGoalIsTheLoudestEffect) {
    RealTimeEngine rt;
    Engine& e = *rt.te;
    addGameSounds(e.audio());
    e.audio().setOutput(std::move(out_));
    e.scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
    ASSERT_TRUE(e.scenes().loadNow("game")) << e.scenes().error();
    auto* music = e.scene().find("Music")->getComponent<AudioSource>();
    music->stop();
    struct Sound {
        const char* clip;
        const char* source;  // the scene object whose source plays it
        float pan = 0;
        double at = 0, until = 0;
    };
    // The floor's bounce also as far to one side as a sound is ever panned.
    Sound sounds[] = {{"net", "GoalArea"}, {"bounce", "Floor"}, {"rim", "Hoop"}, {"music", "Music"},
                      {"bounce", "Floor", AudioSource::kMaxPan}};
    constexpr int kSounds = 5;
    AudioOutput* out = e.audio().output();
    for (Sound& s : sounds) {
        const AudioClip* clip = e.audio().clip(s.clip);
        const float gain = e.scene().find(s.source)->getComponent<AudioSource>()->effectiveGain();
        s.at = rt.now();
        const uint64_t v = out->start(*clip, gain, false);
        if (s.pan != 0) out->setPan(v, s.pan);
        rt.run(std::min(clip->length(), 6.0f) + 0.1f);
        out->stop(v);
        s.until = rt.now();
        rt.run(0.3f);
    }
    e.audio().setOutput(nullptr);
    Wav w;
    ASSERT_TRUE(w.load(dir_ / "out.wav"));
    ASSERT_EQ(w.channels, 2);
    struct Level {
        double peak, rms;
    };
    auto level = [&](double from, double to) {
        const size_t a = size_t(from * w.rate) * 2, b = std::min(w.samples.size(), size_t(to * w.rate) * 2);
        int peak = 0;
        double sum = 0;
        size_t n = 0, loud = 0;
        // RMS over the part that sounds (above -60 dBFS), so a short hit is not averaged with the
        // silence after it.
        for (size_t i = a; i < b; ++i) {
            const int v = std::abs(int(w.samples[i]));
            peak = std::max(peak, v);
            ++n;
            if (v > 32) {
                sum += double(v) * v;
                ++loud;
            }
        }
        return Level{20 * std::log10(std::max(peak, 1) / 32768.0),
                     10 * std::log10(std::max(sum / double(std::max<size_t>(loud, 1)), 1.0) / (32768.0 * 32768.0))};
    };
    Level got[kSounds];
    for (int i = 0; i < kSounds; ++i) {
        got[i] = level(sounds[i].at, sounds[i].until);
        std::printf("%-6s pan %+.1f peak %6.1f dBFS  RMS %6.1f dBFS\n", sounds[i].clip, sounds[i].pan, got[i].peak,
                    got[i].rms);
    }
    const Level goal = got[0], bounce = got[1], rimHit = got[2], side = got[4];
    EXPECT_GT(goal.peak, bounce.peak + 1) << "the floor bounce peaks over the goal";
    EXPECT_GT(goal.peak, rimHit.peak + 1) << "the rim peaks over the goal";
    EXPECT_GT(goal.rms, bounce.rms) << "the floor bounce sounds fuller than the goal";
    EXPECT_GT(goal.rms, rimHit.rms) << "the rim sounds fuller than the goal";
    EXPECT_GT(goal.peak, side.peak + 1) << "a bounce at the side peaks over the goal";
}

}  // namespace
}  // namespace swish
#endif
