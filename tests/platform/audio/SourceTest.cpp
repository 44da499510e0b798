#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/camera/Camera.h"
#include "platform/scene/Scene.h"
#include "support/TestEngine.h"

using namespace swish;
using namespace swish::test;

namespace {
using Kind = RecordingAudioOutput::Event::Kind;

struct AudioRig {
    TestEngine te;
    RecordingAudioOutput* out;
    AudioClip* clip;  // 0.5 s
    AudioRig() {
        auto rec = std::make_unique<RecordingAudioOutput>();
        out = rec.get();
        te->audio().setOutput(std::move(rec));
        clip = &te->audio().addClip("net", 100, std::vector<float>(50, 0.25f));
        te.recordTrace();
    }
    AudioSource& source(const char* name = "Speaker") {
        auto& s = te->scene().create(name).addComponent<AudioSource>();
        s.clip = clip;
        return s;
    }
    int count(Kind k) const {
        int n = 0;
        for (auto& e : out->events()) n += e.kind == k;
        return n;
    }
    int sounds() const {
        int n = 0;
        for (auto& e : te.events) n += e["ev"] == "sound";
        return n;
    }
};
}  // namespace

TEST(Source, PlayingAPlayingSourceRestartsIt) {
    AudioRig r;
    AudioSource& s = r.source();
    s.play();
    r.te.step(12);  // 0.2 s
    EXPECT_NEAR(s.playbackTime(), 0.2f, 1e-5f);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.playbackTime(), 0.0f);
    // The backend: first voice stopped, a new one started; both plays traced.
    ASSERT_EQ(r.out->events().size(), 3u);
    EXPECT_EQ(r.out->events()[0].kind, Kind::Start);
    EXPECT_EQ(r.out->events()[1].kind, Kind::Stop);
    EXPECT_EQ(r.out->events()[1].voice, r.out->events()[0].voice);
    EXPECT_EQ(r.out->events()[2].kind, Kind::Start);
    EXPECT_NE(r.out->events()[2].voice, r.out->events()[0].voice);
    EXPECT_EQ(r.out->voices().size(), 1u);
    ASSERT_EQ(r.sounds(), 2);
    EXPECT_EQ(r.te.events[0]["obj"], "Speaker");
    EXPECT_EQ(r.te.events[0]["clip"], "net");
    // The restarted clip runs its full length from the second play.
    r.te.step(29);
    EXPECT_TRUE(s.isPlaying());
    r.te.step(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(r.out->voices().empty());
}

TEST(Source, PlaybackEndsOrLoops) {
    struct Case {
        const char* name;
        size_t samples;
        bool loop;
        int frames;
        bool wantPlaying;
        float wantTime;
    };
    const Case cases[] = {
        {"short clip, before its end", 50, false, 29, true, 29 / 60.0f},
        {"short clip, at its end", 50, false, 30, false, 0},
        {"looping clip wraps round", 50, true, 40, true, 40 / 60.0f - 0.5f},
        {"empty clip ends at once", 0, false, 1, false, 0},
        {"empty looping clip ends too", 0, true, 1, false, 0},
    };
    for (const Case& c : cases) {
        AudioRig r;
        r.clip = &r.te->audio().addClip("c", 100, std::vector<float>(c.samples, 0.1f));
        AudioSource& s = r.source();
        s.loop = c.loop;
        s.play();
        EXPECT_TRUE(s.isPlaying()) << c.name;
        r.te.step(c.frames);
        EXPECT_EQ(s.isPlaying(), c.wantPlaying) << c.name;
        EXPECT_NEAR(s.playbackTime(), c.wantTime, 1e-4f) << c.name;
        EXPECT_EQ(r.sounds(), 1) << c.name;
        // An empty clip is heard as nothing: no backend voice at all.
        EXPECT_EQ(r.count(Kind::Start), c.samples ? 1 : 0) << c.name;
    }
}

TEST(Source, GainFollowsVolumeAndMixerGroup) {
    AudioRig r;
    auto& m = r.te->scene().addAsset<AudioMixer>("Mix", *r.te);
    m.addGroup("Master", "");
    m.addGroup("Music", "Master");
    m.exposeParameter("Music", "Music");
    AudioSource& s = r.source();
    s.mixer = &m;
    s.group = "Music";
    s.volume = 0.8f;
    s.loop = true;
    s.play();
    ASSERT_EQ(r.out->events().size(), 1u);
    EXPECT_FLOAT_EQ(r.out->events()[0].gain, 0.8f);
    m.setFloat("Music", -20 * std::log10(2.0f));
    r.te.step();
    EXPECT_NEAR(s.effectiveGain(), 0.4f, 1e-6f);
    EXPECT_NEAR(r.out->voices()[0].gain, 0.4f, 1e-6f);
    m.setFloat("Music", -std::numeric_limits<float>::infinity());
    r.te.step();
    EXPECT_EQ(r.out->voices()[0].gain, 0.0f);
    EXPECT_TRUE(s.isPlaying());  // silent, not stopped
    const size_t before = r.out->events().size();
    r.te.step(3);  // nothing changed: no more gain messages
    EXPECT_EQ(r.out->events().size(), before);
    s.volume = 3;  // kept to 0..1
    m.setFloat("Music", 0);
    r.te.step();
    EXPECT_EQ(r.out->voices()[0].gain, 1.0f);
}

TEST(Source, PlaysOnActivationAndStopsWithItsObject) {
    AudioRig r;
    SceneObject& o = r.te->scene().create("Music");
    o.setActive(false);
    auto& s = o.addComponent<AudioSource>();
    s.clip = r.clip;
    s.playOnAwake = true;
    s.loop = true;
    s.play();  // inactive: stays quiet
    EXPECT_FALSE(s.isPlaying());
    o.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    o.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(r.count(Kind::Start), 1);
    EXPECT_EQ(r.count(Kind::Stop), 1);
    o.setActive(true);  // every activation plays it again
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(r.sounds(), 2);
    r.te->scene().destroy(o);
    r.te.step();
    EXPECT_EQ(r.count(Kind::Stop), 2);
    EXPECT_TRUE(r.out->voices().empty());
}

TEST(Source, ClipLibraryByName) {
    AudioRig r;
    EXPECT_EQ(r.te->audio().clip("net"), r.clip);
    EXPECT_EQ(r.te->audio().clip("rim"), nullptr);
    EXPECT_FLOAT_EQ(r.clip->length(), 0.5f);
    AudioSource& s = r.source();
    s.play();
    // Adding a clip again under its name replaces it; the old one goes absent and a source
    // playing it stops.
    AudioClip& again = r.te->audio().addClip("net", 100, std::vector<float>(10, 0.0f));
    EXPECT_EQ(r.te->audio().clip("net"), &again);
    EXPECT_FALSE(s.clip);
    r.te.step();
    EXPECT_FALSE(s.isPlaying());
    // No backend: the model runs all the same.
    r.te->audio().setOutput(nullptr);
    s.clip = &again;
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(r.sounds(), 2);
}

// Pan of a sound seen from a camera at the origin looking along +z: twice the real angle, so
// a rim a metre off the line of sight at 9 metres is heard a little off-centre.
TEST(Source, SpatialSoundsArePannedByWhereTheyHappen) {
    AudioRig rig;
    Camera& cam = rig.te->scene().create("Cam").addComponent<Camera>();
    struct Case {
        const char* name;
        Vec3 at;
        float pan;
    };
    const Case cases[] = {
        {"straight ahead", {0, 3, 5}, 0},
        // Never wholly in one ear: the pan stops at 0.6 (27 degrees off the line of sight).
        {"45 degrees right", {5, 0, 5}, 0.6f},
        {"45 degrees left", {-5, 0, 5}, -0.6f},
        {"just inside the limit", {std::tan(26.0f * 3.14159265f / 180) * 5, 0, 5}, 26.0f / 45},
        {"rim a metre right", {1, 0, 9}, float(std::atan(1.0 / 9) * 180 / 3.14159265 / 45)},
        {"rim a metre left", {-1, 0, 9}, -float(std::atan(1.0 / 9) * 180 / 3.14159265 / 45)},
        {"behind", {0, 0, -5}, 0},
        {"behind to the right", {3, 0, -5}, 0.6f},
    };
    for (const Case& c : cases) EXPECT_NEAR(AudioSource::panFor(&cam, c.at), c.pan, 1e-4f) << c.name;
    EXPECT_EQ(AudioSource::panFor(nullptr, {5, 0, 5}), 0);

    // The backend hears the pan of the contact point, not of the source's object, and only
    // for a spatial source; the pitch goes with every start.
    AudioSource& rim = rig.source("Rim");
    rim.spatial = true;
    rim.pitch = 1.5f;
    rim.playAt({5, 0, 5});
    AudioSource& flat = rig.source("Flat");
    flat.object().setPosition({5, 0, 5});
    flat.play();
    ASSERT_EQ(rig.out->voices().size(), 2u);
    EXPECT_NEAR(rig.out->voices()[0].pan, 0.6f, 1e-5f);
    EXPECT_EQ(rig.out->voices()[0].pitch, 1.5f);
    EXPECT_EQ(rig.out->voices()[1].pan, 0);
    EXPECT_EQ(rig.out->voices()[1].pitch, 1);
    // A clip at pitch 1.5 is done in two thirds of its length (0.5 s).
    rig.te.step(1, 0.34f);
    EXPECT_FALSE(rim.isPlaying());
    EXPECT_TRUE(flat.isPlaying());
}
