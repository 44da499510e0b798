#ifdef SWISH_HAS_WINDOW
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/core/EngineObject.h"
#include "platform/window/OpenAlOutput.h"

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

}  // namespace
}  // namespace swish
#endif
