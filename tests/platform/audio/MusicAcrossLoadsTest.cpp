// A looping source that the next scene starts again with the same clip plays on across the
// load: the output hears no stop and no new start, and the playback clock runs on.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "support/TestEngine.h"

using namespace swish;

namespace {
using Kind = RecordingAudioOutput::Event::Kind;

// Writes a scene with a single AudioSource. It plays on awake, so loading the scene is itself what
// starts the music.
std::string sceneWith(const char* clip, bool loop, float volume = 0.5f) {
    return std::string(R"({"objects": [{"name": "Music", "components": {"AudioSource": {"clip": ")") + clip +
           R"(", "loop": )" + (loop ? "true" : "false") + R"(, "playOnAwake": true, "volume": )" +
           std::to_string(volume) + "}}}]}";
}

// Each row loads one scene, lets it play, loads the next and reads from the recording output what
// happened to the voice. Only a looping source followed by a looping source with the same clip may
// keep its voice; a different volume does not matter.
TEST(MusicAcrossLoads, TheSameLoopPlaysOnAndAnythingElseStartsOver) {
    struct Row {
        const char* what;
        std::string before, after;
        bool playsOn;
    };
    const Row rows[] = {
        {"the same loop", sceneWith("music", true), sceneWith("music", true), true},
        {"the same loop, quieter", sceneWith("music", true, 0.8f), sceneWith("music", true, 0.3f), true},
        {"another loop", sceneWith("music", true), sceneWith("other", true), false},
        {"the same clip, not looping", sceneWith("music", false), sceneWith("music", false), false},
        {"a loop, then a scene without it", sceneWith("music", true), R"({"objects": [{"name": "Quiet"}]})", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::TestEngine te;
        auto rec = std::make_unique<RecordingAudioOutput>();
        // Ownership moves to the audio system on the next line, so this pointer is kept for
        // reading the recording and is good only while that output stays installed.
        RecordingAudioOutput* out = rec.get();
        te->audio().setOutput(std::move(rec));
        // Ten seconds is far longer than the 1.5 s played before the load, so even the clip that
        // does not loop is still sounding, and its stop must come from the load.
        te->audio().addClip("music", 100, std::vector<float>(1000, 0.1f));  // 10 s
        te->audio().addClip("other", 100, std::vector<float>(1000, 0.1f));
        ASSERT_TRUE(te->scenes().loadText(row.before, "a.json", "a", 0)) << te->scenes().error();
        te.run(1.5f);
        const float before = te->scene().find("Music")->getComponent<AudioSource>()->playbackTime();
        ASSERT_NEAR(before, 1.5f, 0.02f);
        ASSERT_EQ(out->voices().size(), 1u);
        const uint64_t voice = out->voices()[0].id;
        // Drops the events of the first scene so that the counts below cover only the load and one
        // step. The voices stay listed.
        out->clear();

        ASSERT_TRUE(te->scenes().loadText(row.after, "b.json", "b", 1)) << te->scenes().error();
        te.step();
        SceneObject* music = te->scene().find("Music");
        // The last row's second scene has no Music object, so src is null there and no start is
        // expected.
        AudioSource* src = music ? music->getComponent<AudioSource>() : nullptr;
        int starts = 0, stops = 0;
        for (const auto& e : out->events()) {
            starts += e.kind == Kind::Start;
            stops += e.kind == Kind::Stop;
        }
        if (row.playsOn) {
            EXPECT_EQ(starts, 0);
            EXPECT_EQ(stops, 0);
            ASSERT_EQ(out->voices().size(), 1u);
            EXPECT_EQ(out->voices()[0].id, voice);
            // In the row that goes from 0.8 to 0.3 the voice is kept but must take the level of
            // the source that now owns it.
            EXPECT_NEAR(out->voices()[0].gain, src->effectiveGain(), 1e-6f) << "the new source's own level";
            // One step of a sixtieth of a second has run since the reading, so a clock at 1.5 s
            // should now show about 1.517.
            EXPECT_NEAR(src->playbackTime(), before + 1 / 60.0f, 1e-4f) << "the clock runs on";
        } else {
            EXPECT_EQ(stops, 1) << "the old voice is stopped";
            EXPECT_EQ(starts, src ? 1 : 0);
            for (const auto& v : out->voices()) EXPECT_NE(v.id, voice);
            if (src) {
                EXPECT_LT(src->playbackTime(), 0.1f);
            }
        }
        // Back and forth again: it still holds.
        if (row.playsOn) {
            out->clear();
            ASSERT_TRUE(te->scenes().loadText(row.before, "a.json", "a", 0));
            te.step();
            // At most one event is allowed, a gain change, as when the volume goes back from 0.3
            // to 0.8; a stop or a start would mean the loop was cut.
            EXPECT_TRUE(out->events().empty() ||
                        (out->events().size() == 1 && out->events()[0].kind == Kind::Gain));
            EXPECT_GT(te->scene().find("Music")->getComponent<AudioSource>()->playbackTime(), before);
        }
    }
}

}  // namespace
