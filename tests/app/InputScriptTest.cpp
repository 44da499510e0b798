/*
 * Checks input scripts from text to effect: parsing and its error messages, loading from disk,
 * playing into an engine, and recording a run so that it can be replayed. InputScript holds the
 * parsed events, ScriptPlayer queues those of one frame into the engine, and InputRecorder writes
 * down what the engine received. The order within a frame matters throughout: feed first, then
 * step, and only then look at the input or record it, since the next step replaces the frame's
 * events.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/InputScript.h"
#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/DataFile.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

using namespace swish;
using Verb = ScriptEvent::Verb;

namespace {

EngineConfig quiet() {
    EngineConfig c;
    c.echoWarnings = false;
    return c;
}

TEST(InputScript, MalformedLinesNameFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"0 down 1", "s.txt:1: down needs X Y (two numbers)"},
        {"# fine\n\n0 move 1 2 3", "s.txt:3: move needs X Y (two numbers)"},
        {"0 up x 2", "s.txt:1: up needs X Y (two numbers)"},
        {"0 down inf 2", "s.txt:1: down needs X Y (two numbers)"},
        {"zero down 1 2", "s.txt:1: expected a frame number (0 or more), got 'zero'"},
        {"-1 quit", "s.txt:1: expected a frame number (0 or more), got '-1'"},
        {"1.5 quit", "s.txt:1: expected a frame number (0 or more), got '1.5'"},
        {"3 quit\n2 quit", "s.txt:2: frame 2 comes after frame 3 (lines go in frame order)"},
        {"4", "s.txt:1: missing verb after the frame number"},
        {"0 jump", "s.txt:1: unknown verb 'jump' (down, move, up, key, pause, resume, click, slide, dt, quit)"},
        {"0 DOWN 1 2", "s.txt:1: unknown verb 'DOWN' (down, move, up, key, pause, resume, click, slide, dt, quit)"},
        {"0 key space", "s.txt:1: key needs escape or home"},
        {"0 key", "s.txt:1: key needs escape or home"},
        {"0 pause now", "s.txt:1: pause takes no arguments"},
        {"0 resume 1", "s.txt:1: resume takes no arguments"},
        {"0 quit # bye\n1 quit please", "s.txt:2: quit takes no arguments"},
        {"0 click", "s.txt:1: click needs the NAME of a UI object"},
        {"0 slide VolumeSlider", "s.txt:1: slide needs the NAME of a slider and a VALUE"},
        {"0 slide VolumeSlider loud", "s.txt:1: slide needs the NAME of a slider and a VALUE"},
        {"0 dt", "s.txt:1: dt needs a frame time in seconds (0, or at least 0.0001)"},
        {"0 dt -0.1", "s.txt:1: dt needs a frame time in seconds (0, or at least 0.0001)"},
        {"0 dt 1e-40", "s.txt:1: dt needs a frame time in seconds (0, or at least 0.0001)"},
        {"0 dt 0.00009", "s.txt:1: dt needs a frame time in seconds (0, or at least 0.0001)"},
    };
    for (auto& [text, message] : cases) {
        InputScript s;
        std::string err;
        EXPECT_FALSE(InputScript::parse(text, "s.txt", s, err)) << text;
        EXPECT_EQ(err, message);
    }
}

// Bytes no script line holds: a NUL (a name would end at it), UTF-16 (every other byte is a
// NUL). A UTF-8 byte order mark is skipped.
TEST(InputScript, BytesOfAnotherKindOfFile) {
    // The lengths are spelled out because a string built from a plain literal would end at its
    // first NUL. Columns count bytes from 1: "0 click Play" is 12 bytes, so the NUL after it is at
    // column 13. A NUL is reported inside a comment too, and UTF-16 is recognised with or without
    // its byte order mark.
    const std::pair<std::string, const char*> cases[] = {
        {std::string("0 click Play\0Button", 19), "s.txt:1: NUL byte at column 13"},
        {std::string("0 quit # ok\n1 mo\0ve 1 2", 24), "s.txt:2: NUL byte at column 5"},
        {std::string("0 quit # \0", 10), "s.txt:1: NUL byte at column 10"},
        {std::string("0\0 \0q\0u\0i\0t\0", 12), "s.txt: file is UTF-16: save it as UTF-8"},
        {std::string("\xFF\xFE" "0\0 \0q\0", 8), "s.txt: file is UTF-16: save it as UTF-8"},
    };
    for (auto& [text, message] : cases) {
        InputScript s;
        std::string err;
        EXPECT_FALSE(InputScript::parse(text, "s.txt", s, err)) << message;
        EXPECT_EQ(err, message);
    }
    InputScript s;
    std::string err;
    // The literal is in two pieces because a hex escape takes in every hex digit that follows:
    // written as one, the 3 would become part of the last byte.
    ASSERT_TRUE(InputScript::parse("\xEF\xBB\xBF" "3 quit\n", "s.txt", s, err)) << err;
    ASSERT_EQ(s.events().size(), 1u);
    EXPECT_EQ(s.events()[0].frame, 3);
}

// Only a regular file is read, and only up to the size bound: a pipe would block the start and
// a device would be read without end.
TEST(InputScript, LoadReadsOnlyARegularFileOfBoundedSize) {
    const std::string dir = ::testing::TempDir() + "swish-script-kinds";
    // Clears what an interrupted run may have left: mkfifo fails if the name is already taken.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/folder.txt");
    ASSERT_EQ(::mkfifo((dir + "/pipe.txt").c_str(), 0600), 0);
    std::ofstream(dir + "/huge.txt") << "0 quit\n";
    // Grows the file to one byte over the bound without the test writing that much. Its only text
    // is a valid line, so nothing but the size can be the reason for refusing it.
    std::filesystem::resize_file(dir + "/huge.txt", kMaxScriptFileBytes + 1);
    const std::pair<std::string, std::string> cases[] = {
        {dir + "/pipe.txt", "is a named pipe, not a file"},
        {"/dev/zero", "is a device, not a file"},
        {dir + "/folder.txt", "is a folder, not a file"},
        {dir + "/huge.txt", "is larger than 64 MiB"},
        {dir + "/absent.txt", "cannot read the input script"},
    };
    for (auto& [path, problem] : cases) {
        InputScript s;
        std::string err;
        EXPECT_FALSE(InputScript::load(path, s, err)) << path;
        EXPECT_EQ(err, path + ": " + problem);
    }
    std::filesystem::remove_all(dir);
}

TEST(InputScript, ParsesEveryVerb) {
    // Twelve lines give eleven events, as the first is only a comment. Mixed in are a trailing
    // comment, a CRLF ending, extra spaces and a last line without a newline.
    const char* text =
        "# a comment line\n"
        "0 down 10 20   # trailing comment\n"
        "0 move 11.5 -2\r\n"
        "2 up 12 22\n"
        "2 key escape\n"
        "2 key home\n"
        "3 pause\n"
        "3 resume\n"
        "5 click Main Button\n"
        "5 slide Volume Slider 0.25\n"
        "  6   dt   0.02  \n"
        "9 quit";
    InputScript s;
    std::string err;
    ASSERT_TRUE(InputScript::parse(text, "s.txt", s, err)) << err;
    const auto& e = s.events();
    ASSERT_EQ(e.size(), 11u);
    EXPECT_EQ(e[0].verb, Verb::Down);
    EXPECT_EQ(e[0].position, Vec2(10, 20));
    EXPECT_EQ(e[0].line, 2);
    EXPECT_EQ(e[1].verb, Verb::Move);
    EXPECT_EQ(e[1].position, Vec2(11.5f, -2));
    EXPECT_EQ(e[2].frame, 2);
    EXPECT_EQ(e[2].verb, Verb::Up);
    EXPECT_EQ(e[3].key, Key::Escape);
    EXPECT_EQ(e[4].key, Key::Home);
    EXPECT_EQ(e[5].verb, Verb::Pause);
    EXPECT_EQ(e[6].verb, Verb::Resume);
    EXPECT_EQ(e[7].verb, Verb::Click);
    EXPECT_EQ(e[7].name, "Main Button");
    EXPECT_EQ(e[8].verb, Verb::Slide);
    // Names may have spaces: for slide the last word is the value and what stands before it is the
    // name.
    EXPECT_EQ(e[8].name, "Volume Slider");
    EXPECT_EQ(e[8].value, 0.25f);
    EXPECT_EQ(e[9].verb, Verb::Dt);
    EXPECT_EQ(e[9].value, 0.02f);
    EXPECT_EQ(e[9].frame, 6);
    EXPECT_EQ(e[10].verb, Verb::Quit);
    EXPECT_EQ(e[10].line, 12);
}

// Runs one frame with whatever the script queues for it.
bool feedAndStep(Engine& e, ScriptPlayer& p, FrameRequest& req, std::string& err) {
    // The count of frames already run is also the number of the next one, so the first call feeds
    // the script's frame 0.
    const int64_t frame = e.time().frameCount();
    // Only quit is cleared. req.dt stays as it is, so that a dt line holds for later frames until
    // another changes it.
    req.quit = false;
    if (!p.feed(e, frame, req, err)) return false;
    e.step(req.dt);
    return true;
}

TEST(InputScript, PlayerQueuesEachFrameBeforeItRuns) {
    InputScript s;
    std::string err;
    ASSERT_TRUE(InputScript::parse("0 down 1 2\n0 move 3 4\n1 dt 0.05\n1 key escape\n1 pause\n3 up 5 6\n3 quit", "s.txt",
                                   s, err));
    Engine e(quiet());
    ScriptPlayer p(s);
    FrameRequest req;
    req.dt = 1.0f / 60;

    ASSERT_TRUE(feedAndStep(e, p, req, err));
    EXPECT_TRUE(e.input().pointerPressedThisFrame());
    // Down and move of frame 0 are both kept as events, while the position is that of the later
    // one.
    EXPECT_EQ(e.input().pointerPosition(), Vec2(3, 4));
    EXPECT_EQ(e.input().pointerEvents().size(), 2u);
    EXPECT_FALSE(req.quit);

    ASSERT_TRUE(feedAndStep(e, p, req, err));
    EXPECT_EQ(req.dt, 0.05f);
    EXPECT_TRUE(req.dtSet);
    EXPECT_EQ(e.time().unscaledDeltaTime(), 0.05f);  // the dt line holds from its own frame on
    EXPECT_TRUE(e.input().keyDown(Key::Escape));
    EXPECT_EQ(e.pausesThisFrame(), std::vector<bool>{true});

    // Frame 2 has no script lines: the events and the key of frame 1 are gone, but its dt still
    // holds.
    ASSERT_TRUE(feedAndStep(e, p, req, err));
    EXPECT_TRUE(e.input().pointerEvents().empty());
    EXPECT_FALSE(e.input().keyDown(Key::Escape));
    EXPECT_EQ(e.time().unscaledDeltaTime(), 0.05f);

    // Quit is a request to the caller: the up on the same frame is still queued, and feed
    // succeeds.
    ASSERT_TRUE(feedAndStep(e, p, req, err));
    EXPECT_TRUE(e.input().pointerReleasedThisFrame());
    EXPECT_TRUE(req.quit);
}

const char* kUi = R"({"objects": [
  {"name": "Canvas", "components": {"Canvas": {}, "RectTransform": {}}, "children": [
    {"name": "Go", "components": {"RectTransform": {"sizeDelta": [200, 100], "anchoredPosition": [300, -100]},
                                  "Image": {"raycastTarget": true}, "Button": {}}},
    {"name": "Volume", "components": {"RectTransform": {"sizeDelta": [600, 40]}, "Image": {"raycastTarget": true},
                                      "Slider": {"value": 0.5}}}
  ]}]})";

TEST(InputScript, ClickAndSlideGoThroughThePointer) {
    Engine e(quiet());
    ASSERT_TRUE(e.scenes().loadText(kUi, "ui.json", "ui", 0)) << e.scenes().error();
    // This step also uses up frame 0, which is why the script below begins at frame 1.
    e.step(1.0f / 60);  // rectangles are placed once components run
    InputScript s;
    std::string err;
    ASSERT_TRUE(InputScript::parse("1 click Go\n2 slide Volume 0.75\n3 click Nothing", "s.txt", s, err));
    ScriptPlayer p(s);
    FrameRequest req;
    req.dt = 1.0f / 60;

    Vec2 centre;
    ASSERT_TRUE(e.ui().screenCenterOf("Go", centre));
    ASSERT_TRUE(feedAndStep(e, p, req, err)) << err;
    auto evs = e.input().pointerEvents();
    ASSERT_EQ(evs.size(), 2u);
    EXPECT_EQ(evs[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(evs[1].kind, PointerEvent::Kind::Up);
    EXPECT_EQ(evs[0].position, centre);
    EXPECT_EQ(evs[1].position, centre);

    Slider& slider = *e.scene().find("Volume")->getComponent<Slider>();
    // Both points are taken before the frame runs, as the drag changes the slider's value. It goes
    // down at the point for the current 0.5, moves to the point for 0.75 and comes up there.
    const Vec2 from = slider.screenPointForValue(0.5f), to = slider.screenPointForValue(0.75f);
    ASSERT_TRUE(feedAndStep(e, p, req, err)) << err;
    evs = e.input().pointerEvents();
    ASSERT_EQ(evs.size(), 3u);
    EXPECT_EQ(evs[0].position, from);
    EXPECT_EQ(evs[1].kind, PointerEvent::Kind::Move);
    EXPECT_EQ(evs[1].position, to);
    EXPECT_EQ(evs[2].position, to);
    EXPECT_NEAR(slider.value(), 0.75f, 1e-4);

    // A name can't be checked while parsing, which knows no scene, so the unknown one comes to
    // light only when its frame is fed. The message still names the script's file and line.
    EXPECT_FALSE(feedAndStep(e, p, req, err));
    EXPECT_EQ(err, "s.txt:3: no UI object named 'Nothing' to click");
}

// A file that can't be opened gives an empty string, which then fails the comparison with the
// expected text.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(InputScript, RecordingCapturesAllInputAndReplaysIt) {
    const std::string path = ::testing::TempDir() + "swish-recorded.txt";
    InputScript script;
    std::string err;
    ASSERT_TRUE(InputScript::parse("0 down 100 200\n1 pause\n2 key home", "s.txt", script, err));
    // What a run's input was: scripted events and, on frame 1, some the script did not send.
    auto run = [&](const InputScript& s, InputRecorder* rec, std::vector<std::vector<PointerEvent>>& seen) {
        // A new engine for each run, so the replay starts from the same state as the recorded one.
        Engine e(quiet());
        ScriptPlayer p(s);
        FrameRequest req;
        req.dt = 0.02f;
        for (int64_t f = 0; f < 4 && !req.quit; ++f) {
            // An ASSERT in here leaves only the lambda, not the test; the size checks after the
            // replay compare how many frames each run got through.
            ASSERT_TRUE(p.feed(e, f, req, err)) << err;
            // Sent straight to the engine, past the script, so they reach the file only if the
            // recorder takes its input from the engine. The replay passes no recorder and skips
            // them: there they must come from the file.
            if (rec && f == 1) {
                e.input().pointerMove({0.1f, 1e7f});
                e.input().pointerUp({0.333333343f, 7});
                e.sendApplicationPause(false);  // as the window does when it is restored
            }
            const float dt = f == 3 ? 0.05f : req.dt;
            e.step(dt);
            seen.push_back(e.input().pointerEvents());
            // Comes after the step, when the engine holds this frame's events, and gets the dt
            // that the step really used.
            if (rec) rec->frame(e, f, dt);
        }
        std::string written;
        if (rec) {
            EXPECT_TRUE(rec->finish(3, written)) << written;
        }
    };
    std::vector<std::vector<PointerEvent>> original, replayed;
    {
        InputRecorder rec;
        ASSERT_TRUE(rec.open(path, err)) << err;
        run(script, &rec, original);
    }
    const std::string text = readAll(path);
    // A dt line is written only when the frame time changes, here on frames 0 and 3. Numbers have
    // up to nine significant digits, enough to get the same float back: 0.02f is written as
    // 0.0199999996. On frame 1 the resume stands before the move and the up, though it was sent
    // after them.
    EXPECT_EQ(text,
              "# swish input, recorded; replay with --input\n"
              "0 dt 0.0199999996\n"
              "0 down 100 200\n"
              "1 pause\n"
              "1 resume\n"
              "1 move 0.100000001 10000000\n"
              "1 up 0.333333343 7\n"
              "2 key home\n"
              "3 dt 0.0500000007\n"
              "3 quit\n");
    InputScript again;
    ASSERT_TRUE(InputScript::parse(text, path, again, err)) << err;
    run(again, nullptr, replayed);
    // Must hold before the loop, which indexes replayed by the frames of original.
    ASSERT_EQ(replayed.size(), original.size());
    for (size_t f = 0; f < original.size(); ++f) {
        ASSERT_EQ(replayed[f].size(), original[f].size()) << f;
        for (size_t i = 0; i < original[f].size(); ++i) {
            EXPECT_EQ(replayed[f][i].kind, original[f][i].kind);
            EXPECT_EQ(replayed[f][i].position, original[f][i].position);  // exact: floats round-trip
        }
    }
    std::remove(path.c_str());
}

}  // namespace
