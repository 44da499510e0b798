/*
 * Drives the scene loader of a real engine through two kinds of assets folder: the checked-in
 * fixture and scratch folders whose scene files are written by the test itself. The tests follow a
 * scene name or build index from the build list to the running scene, then check the error text,
 * the trace events and the live objects. A build list must be set before a scene can be loaded.
 * loadNow swaps the scene before it returns, while load only asks and the swap comes when the
 * frame is stepped. Refusals are judged by their exact text and by the old scene still running.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/sceneio/DataFile.h"
#include "platform/sceneio/Probe.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/ui/Widgets.h"

using namespace swish;

namespace {

// The fixture's build list is title at index 0 and arena at index 1; several tests below depend on
// that order and on the labels in those scenes.
const std::string kAssets = std::string(SWISH_FIXTURES) + "/assets";

EngineConfig quiet() {
    EngineConfig c;
    c.echoWarnings = false;
    return c;
}

// A scratch assets folder written by the test.
struct ScratchAssets {
    // The folder depends only on the name, so leftovers of an aborted run are cleared first. Two
    // tests running at once must not share a name, or one would delete the other's files.
    explicit ScratchAssets(const std::string& name) : dir(::testing::TempDir() + "swish-" + name) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/scenes");
    }
    ~ScratchAssets() { std::filesystem::remove_all(dir); }
    // Binary mode keeps NUL bytes and line ends as given. The stream is a temporary, so the file
    // is flushed and closed by the end of the statement and a load on the next line sees all of
    // it. Writing the same name again replaces the old text.
    void write(const std::string& file, const std::string& text) const {
        std::ofstream(dir + "/scenes/" + file, std::ios::binary) << text;
    }
    std::string dir;
};

// Uses EXPECT because ASSERT cannot return from a function that has a value. Text that does not
// parse fails the test but still hands back an override.
FieldOverride parsed(const char* text) {
    FieldOverride o;
    std::string err;
    EXPECT_TRUE(parseFieldOverride(text, o, err)) << err;
    return o;
}

TEST(SceneManager, LoadsByNameAndBuildIndexAtTheEndOfTheFrame) {
    test::Harness t(std::make_unique<Engine>(quiet()));
    t.recordTrace();
    SceneManager& sm = t->scenes();
    sm.setAssetsDir(kAssets);
    ASSERT_FALSE(sm.failed()) << sm.error();
    EXPECT_EQ(sm.buildList(), (std::vector<std::string>{"title", "arena"}));

    ASSERT_TRUE(sm.loadNow("title")) << sm.error();
    EXPECT_EQ(t->scene().name(), "title");
    EXPECT_EQ(sm.activeBuildIndex(), 0);
    // Recording began before the build list was set, so this count also shows that setting the
    // folder adds no event of its own.
    ASSERT_EQ(t.events.size(), 1u);
    const nlohmann::json& ev = t.events[0];
    EXPECT_EQ(ev["ev"], "scene");
    EXPECT_EQ(ev["name"], "title");
    EXPECT_EQ(ev["index"], 0);
    EXPECT_EQ(ev["labels"], (nlohmann::json{{"Title", "Fixture"}, {"Hidden", "secret"}}));

    // Asked for during a frame, done at its end: the frame itself still runs the old scene.
    Ref<SceneObject> title = t->scene().find("Title");
    // The Ref is checked on both sides of the step: it still holds after the request and reads as
    // empty once the scene that owned the object has gone.
    sm.load(1);
    EXPECT_TRUE(title);
    t->step(1.0f / 60);
    EXPECT_FALSE(title);
    EXPECT_EQ(t->scene().name(), "arena");
    EXPECT_EQ(sm.activeBuildIndex(), 1);
    EXPECT_NE(t->scene().findAsset("mixer", "Mixer"), nullptr);
    EXPECT_EQ(t.events.back()["labels"], (nlohmann::json{{"Score", "0"}}));

    sm.load(std::string("title"));
    t->step(1.0f / 60);
    EXPECT_EQ(t->scene().name(), "title");
    EXPECT_EQ(sm.activeBuildIndex(), 0);
    EXPECT_FALSE(sm.failed());
}

// Every object that leaves is announced, also when a scene load replaces the whole scene: a
// count of objects from the trace must not climb across scene changes.
TEST(SceneManager, ASceneLoadAnnouncesTheObjectsItRemoves) {
    test::Harness t(std::make_unique<Engine>(quiet()));
    ScratchAssets a("announce");
    a.write("index.json", R"({"scenes": ["one", "two"]})");
    a.write("one.json", R"({"templates": [{"name": "Ball", "children": [{"name": "Glow"}]}],
        "objects": [{"name": "Court", "tag": "Floor", "children": [{"name": "Net"}]}, {"name": "Light"}]})");
    a.write("two.json", R"({"objects": [{"name": "Other"}]})");
    t->scenes().setAssetsDir(a.dir);
    ASSERT_TRUE(t->scenes().loadNow("one")) << t->scenes().error();
    auto* ball = static_cast<Template*>(t->scene().findAsset("template", "Ball"));
    ASSERT_NE(ball, nullptr);
    SceneObject& copy = t->scene().instantiate(*ball, {}, Quat::identity());
    // The ids are read now because these objects no longer exist after the next load, when the
    // trace is compared.
    const int courtId = t->scene().find("Court")->instanceId(), lightId = t->scene().find("Light")->instanceId(),
              copyId = copy.instanceId();
    // Recording starts only after the first scene and the clone exist, so their creation is not in
    // the events.
    t.recordTrace();
    ASSERT_TRUE(t->scenes().loadNow("two"));
    std::vector<std::pair<std::string, int>> destroyed;
    for (auto& e : t.events)
        if (e["ev"] == "destroy") destroyed.emplace_back(e["obj"], e["id"]);
    // Only the top objects are expected, in scene order with the clone last. The children Net and
    // Glow leave with their parents and get no event of their own.
    EXPECT_EQ(destroyed, (std::vector<std::pair<std::string, int>>{
                             {"Court", courtId}, {"Light", lightId},
                             {"Ball (Clone)", copyId}}));
    ASSERT_FALSE(t.events.empty());
    EXPECT_EQ(t.events.back()["ev"], "scene");  // the old scene leaves before the new one is there
}

TEST(SceneManager, RefusedLoadsKeepTheRunningScene) {
    ScratchAssets a("refused");
    // Eight names give the indices 0 to 7, so 8 is the first one past the end and 1 is the bad
    // scene. A name added here changes the counts in the messages below.
    a.write("index.json", R"({"scenes": ["good", "bad", "absent", "folder", "pipe", "huge", "nul", "wide"]})");
    a.write("good.json", R"({"objects": [{"name": "Keep"}]})");
    a.write("bad.json", R"({"objects": [{"name": "X", "components": {"Text": {"text": 5}}}]})");
    // Neither blocks nor reads without end: a folder, a pipe nobody writes to, a file past the
    // size bound (sparse: nothing is read to learn its size).
    std::filesystem::create_directories(a.dir + "/scenes/folder.json");
    // A plain blocking open for reading would wait here for a writer that never comes, so a loader
    // that opens before checking the kind of file would hang the test.
    ASSERT_EQ(::mkfifo((a.dir + "/scenes/pipe.json").c_str(), 0600), 0);
    a.write("huge.json", "{}");
    // One byte over the bound, the smallest size that must be refused.
    std::filesystem::resize_file(a.dir + "/scenes/huge.json", kMaxSceneFileBytes + 1);
    // The text before the NUL is a valid scene of 31 characters, so a reader that stopped at the
    // NUL would accept the file. The NUL is character 32, hence 1:32 in the message.
    a.write("nul.json", std::string(R"({"objects": [{"name": "Keep"}]})") + '\0' + "garbage");
    // The length is given because a plain C string would end at the first NUL. The ten bytes are
    // five characters, each followed by a zero byte, which is little-endian UTF-16 without a byte
    // order mark.
    a.write("wide.json", std::string("{\0\"\0o\0\"\0:\0", 10));
    struct Case {
        std::function<void(SceneManager&)> ask;
        std::string error;
    };
    const std::vector<Case> cases = {
        {[](SceneManager& m) { m.load(std::string("nowhere")); },
         "no scene named 'nowhere' in the build list (" + a.dir + "/scenes/index.json)"},
        {[](SceneManager& m) { m.load(8); }, "no scene with build index 8 (the build list has 8)"},
        {[](SceneManager& m) { m.load(-1); }, "no scene with build index -1 (the build list has 8)"},
        {[](SceneManager& m) { m.load(1); },
         a.dir + "/scenes/bad.json: /objects/0/components/Text/text: expected a string"},
        {[](SceneManager& m) { m.load(std::string("absent")); }, a.dir + "/scenes/absent.json: cannot read the scene file"},
        {[](SceneManager& m) { m.load(std::string("folder")); }, a.dir + "/scenes/folder.json: is a folder, not a file"},
        {[](SceneManager& m) { m.load(std::string("pipe")); }, a.dir + "/scenes/pipe.json: is a named pipe, not a file"},
        {[](SceneManager& m) { m.load(std::string("huge")); }, a.dir + "/scenes/huge.json: is larger than 64 MiB"},
        {[](SceneManager& m) { m.load(std::string("nul")); },
         a.dir + "/scenes/nul.json:1:32: NUL byte (a text file holds none)"},
        {[](SceneManager& m) { m.load(std::string("wide")); }, a.dir + "/scenes/wide.json: file is UTF-16: save it as UTF-8"},
    };
    // Each case gets its own engine, so an error left by one refusal cannot pass for the next.
    for (const Case& c : cases) {
        test::Harness t(std::make_unique<Engine>(quiet()));
        SceneManager& sm = t->scenes();
        sm.setAssetsDir(a.dir);
        ASSERT_TRUE(sm.loadNow("good")) << sm.error();
        // The Ref ties the check to this very object: a scene that was torn down and built again
        // would also have a Keep, but this Ref would be empty.
        Ref<SceneObject> keep = t->scene().find("Keep");
        c.ask(sm);
        // The checks wait for the step, so they cover both a refusal at the request and one at the
        // end of the frame.
        t->step(1.0f / 60);
        EXPECT_TRUE(sm.failed());
        EXPECT_EQ(sm.error(), c.error);
        EXPECT_TRUE(keep);
        EXPECT_EQ(t->scene().name(), "good");
        EXPECT_EQ(t->scene().objects().size(), 1u);
    }
}

TEST(SceneManager, BuildListErrors) {
    // Pairs of index text and expected error. Positions such as /scenes/1 count from zero, while
    // line and column count from one: in the third case the stray bracket is character 17. For a
    // name listed twice, the later entry is the one reported.
    const std::pair<std::string, std::string> cases[] = {
        {"", "index.json: cannot read the build list"},
        {std::string("{\"scenes\": []}\0\"x\"", 19), "index.json:1:15: NUL byte (a text file holds none)"},
        {"{\"scenes\": [\"a\",]}", "index.json:1:17: syntax error while parsing value - unexpected ']'; expected '[', "
                                   "'{', or a literal"},
        {"[\"menu\"]", "index.json: expected {\"scenes\": [names in build order]}"},
        {"{\"scenes\": [\"menu\", \"../etc/passwd\"]}",
         "index.json: /scenes/1: expected a scene name (letters, digits, '_' and '-')"},
        {"{\"scenes\": [\"menu\", 3]}", "index.json: /scenes/1: expected a scene name (letters, digits, '_' and '-')"},
        {"{\"scenes\": [\"menu\", \"game\", \"menu\"]}", "index.json: /scenes/2: scene 'menu' is listed twice"},
    };
    for (auto& [index, error] : cases) {
        ScratchAssets a("buildlist");
        // Empty text stands for no index file at all, which is how the first case gets its "cannot
        // read" error.
        if (!index.empty()) a.write("index.json", index);
        Engine e(quiet());
        e.scenes().setAssetsDir(a.dir);
        EXPECT_TRUE(e.scenes().failed()) << index;
        EXPECT_EQ(e.scenes().error(), a.dir + "/scenes/" + error);
        // One bad entry empties the whole list: "menu" is valid in the later cases, yet it is not
        // kept.
        EXPECT_TRUE(e.scenes().buildList().empty());
    }
}

TEST(SceneManager, OverridesMustNameAnObjectOfSomeBuildListScene) {
    struct Case {
        std::vector<const char*> sets;
        std::string error;  // empty: accepted
    };
    const Case cases[] = {
        {{"Score/Text.text=\"7\"", "Title/Text.fontSize=20"}, ""},
        {{"Spark/ParticleSystem.count=3"}, ""},  // template contents count
        {{"Score/Text.text=\"7\"", "Nobody/Text.text=\"x\""},
         "--set Nobody/Text.text=\"x\": no scene of the build list holds an object named 'Nobody'"},
        {{"Score/Text.text=7"}, kAssets + "/scenes/arena.json: --set Score/Text.text=7: expected a string"},
        {{"Title/Text.txt=\"7\""}, kAssets + "/scenes/title.json: --set Title/Text.txt=\"7\": unknown field 'txt' of Text"},
    };
    // The overrides are checked against the build list without loading a scene, so the assets
    // folder has to be set first. An override needs its object in just one scene: Score is in
    // arena and Title in title. A single bad override fails the whole set, even after a good one.
    for (const Case& c : cases) {
        Engine e(quiet());
        e.scenes().setAssetsDir(kAssets);
        std::vector<FieldOverride> o;
        for (const char* s : c.sets) o.push_back(parsed(s));
        e.scenes().setOverrides(o);
        EXPECT_EQ(e.scenes().checkOverrides(), c.error.empty()) << c.sets[0];
        EXPECT_EQ(e.scenes().error(), c.error);
    }
}

TEST(SceneManager, OverridesHoldOnEveryLoad) {
    Engine e(quiet());
    e.scenes().setAssetsDir(kAssets);
    e.scenes().setOverrides({parsed("Score/Text.text=\"7\""), parsed("Title/Text.text=\"Hi\"")});
    ASSERT_TRUE(e.scenes().checkOverrides()) << e.scenes().error();
    // Arena comes round twice with another scene between, so an override that was used up by its
    // first load would show on the third pass.
    for (const char* scene : {"arena", "title", "arena"}) {
        ASSERT_TRUE(e.scenes().loadNow(scene)) << e.scenes().error();
        // The name is made a std::string because comparing two char pointers would compare
        // addresses, not text.
        SceneObject* label = e.scene().find(std::string(scene) == "arena" ? "Score" : "Title");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getComponent<Text>()->text(), std::string(scene) == "arena" ? "7" : "Hi");
    }
}

}  // namespace

// Loading a scene again reuses what it compiled to, but only while the file and the overrides
// are what they were: an edited file or a new --set must show on the next load.
TEST(SceneManager, ALoadAgainSeesAnEditedFileAndNewOverrides) {
    test::Harness t(std::make_unique<Engine>(quiet()));
    ScratchAssets a("reload");
    a.write("index.json", R"({"scenes": ["one"]})");
    a.write("one.json", R"({"objects": [{"name": "Sign", "components": {"Text": {"text": "first"}}}]})");
    SceneManager& sm = t->scenes();
    sm.setAssetsDir(a.dir);
    // Looks the object up afresh on each call, since every successful load replaces it and a kept
    // pointer would dangle.
    auto sign = [&] { return t->scene().find("Sign")->getComponent<Text>()->text(); };

    ASSERT_TRUE(sm.loadNow("one")) << sm.error();
    EXPECT_EQ(sign(), "first");
    // Changes only the live object. If the load below reused that object, or if the change reached
    // the compiled scene, the text would not return to "first".
    t->scene().find("Sign")->getComponent<Text>()->setText("changed while running");
    ASSERT_TRUE(sm.loadNow("one")) << sm.error();
    EXPECT_EQ(sign(), "first");  // a fresh copy of the authored scene

    a.write("one.json", R"({"objects": [{"name": "Sign", "components": {"Text": {"text": "second"}}}]})");
    ASSERT_TRUE(sm.loadNow("one")) << sm.error();
    EXPECT_EQ(sign(), "second");

    // The file is not touched here, so only the changed overrides can make the next load differ.
    sm.setOverrides({parsed("Sign/Text.text=\"third\"")});
    ASSERT_TRUE(sm.loadNow("one")) << sm.error();
    EXPECT_EQ(sign(), "third");
    // Setting an empty list drops the earlier override rather than adding to it, and the text from
    // the file shows again.
    sm.setOverrides({});
    ASSERT_TRUE(sm.loadNow("one")) << sm.error();
    EXPECT_EQ(sign(), "second");

    // The file is valid JSON but has a number where Text needs a string. The refused load leaves
    // the running scene in place, which is why the sign can still be read and says "second".
    a.write("one.json", R"({"objects": [{"name": "Sign", "components": {"Text": {"text": 5}}}]})");
    EXPECT_FALSE(sm.loadNow("one"));  // refused, not served from before the edit
    EXPECT_EQ(sign(), "second");
    sm.clearError();
}
