/*
 * Feeds hand-made window events to a WindowInput and checks what an Engine makes of them, without
 * opening a window. Pointer and key calls are given the engine directly, while iconified() and
 * focused() only change the input's own state, which sendPause() then passes on. Results are read
 * after engine.step(), and each step begins a new list of pointer events. The whole test is
 * compiled only where SWISH_HAS_WINDOW is defined.
 */
#ifdef SWISH_HAS_WINDOW
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <vector>

#include "platform/desktop/WindowInput.h"
#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"

namespace swish {
namespace {

// Keeps every pause notice in order of arrival, so comparing the whole list catches a repeated
// notice as well as a missing one.
struct PauseLog final : Component {
    using Component::Component;
    void onApplicationPause(bool paused) override { seen.push_back(paused); }
    std::vector<bool> seen;
};

class WindowInputTest : public ::testing::Test {
protected:
    WindowInputTest() {
        EngineConfig c;
        c.echoWarnings = false;
        engine_ = std::make_unique<Engine>(c);
        // A high-density display: 640 x 360 window units over 1280 x 720 pixels.
        in_.setSizes({640, 360}, {1280, 720});
    }
    Engine& e() { return *engine_; }
    std::unique_ptr<Engine> engine_;
    WindowInput in_;
};

TEST_F(WindowInputTest, MapsWindowCoordinatesToFramebufferPixelsFromTheBottomLeft) {
    const struct {
        double x, y;
        Vec2 want;
    } cases[] = {{0, 0, {0, 720}}, {0, 360, {0, 0}}, {640, 360, {1280, 0}}, {100, 50, {200, 620}}};
    // For 100, 50 the scale is 1280 / 640 = 2, which gives 200 across and 100 down; counted from
    // the bottom that is 720 - 100 = 620.
    for (auto c : cases) EXPECT_EQ(in_.toScreen(c.x, c.y), c.want) << c.x << ", " << c.y;
}

TEST_F(WindowInputTest, LeftButtonDrivesThePrimaryPointerAndMovesCountOnlyWhileHeld) {
    in_.cursorMoved(e(), 10, 10);                                    // not held: ignored
    in_.mouseButton(e(), GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 5, 5);  // not the pointer
    in_.mouseButton(e(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 5, 5); // release without press
    e().step(1.0f / 60);
    EXPECT_TRUE(e().input().pointerEvents().empty());
    EXPECT_FALSE(e().input().pointerPressedThisFrame());

    in_.mouseButton(e(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 100, 50);
    in_.cursorMoved(e(), 120, 60);
    e().step(1.0f / 60);
    // Press and move arrive in the same step as two events. The Down keeps the place of the press,
    // while pointerPosition() is already at the move: 120 * 2 = 240 and 720 - 60 * 2 = 600.
    ASSERT_EQ(e().input().pointerEvents().size(), 2u);
    EXPECT_EQ(e().input().pointerEvents()[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(e().input().pointerEvents()[0].position, (Vec2{200, 620}));
    EXPECT_TRUE(e().input().pointerPressedThisFrame());
    EXPECT_EQ(e().input().pointerPosition(), (Vec2{240, 600}));

    in_.mouseButton(e(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 130, 70);
    in_.cursorMoved(e(), 300, 300);  // released: ignored again
    e().step(1.0f / 60);
    // The earlier events are gone and the move after the release adds none. The release's own
    // coordinates place the pointer, at 260, 580; the ignored move would have put it at 600, 120.
    ASSERT_EQ(e().input().pointerEvents().size(), 1u);
    EXPECT_EQ(e().input().pointerEvents()[0].kind, PointerEvent::Kind::Up);
    EXPECT_TRUE(e().input().pointerReleasedThisFrame());
    EXPECT_EQ(e().input().pointerPosition(), (Vec2{260, 580}));
}

TEST_F(WindowInputTest, EscapeAndHomeGoDownOnPressAndIconifyPausesTheApplication) {
    auto& log = e().scene().create("Log").addComponent<PauseLog>();
    // A repeat without a press before it does not put Escape down.
    in_.key(e(), GLFW_KEY_ESCAPE, GLFW_REPEAT);
    in_.key(e(), GLFW_KEY_A, GLFW_PRESS);
    e().step(1.0f / 60);
    EXPECT_FALSE(e().input().keyDown(Key::Escape));

    in_.key(e(), GLFW_KEY_ESCAPE, GLFW_PRESS);
    in_.key(e(), GLFW_KEY_HOME, GLFW_PRESS);
    in_.iconified(true);
    in_.sendPause(e());
    e().step(1.0f / 60);
    EXPECT_TRUE(e().input().keyDown(Key::Escape));
    EXPECT_TRUE(e().input().keyDown(Key::Home));
    in_.iconified(false);
    in_.sendPause(e());
    e().step(1.0f / 60);
    // No release was sent: a press counts as down for one step only.
    EXPECT_FALSE(e().input().keyDown(Key::Escape));
    EXPECT_EQ(log.seen, (std::vector<bool>{true, false}));
}

// Each row: window events, one poll per inner list, and the pauses the game hears.
TEST_F(WindowInputTest, LosingTheFocusPausesLikeIconifyingAndBothTogetherPauseOnce) {
    enum Ev { Iconify, Restore, Blur, Focus };
    const struct {
        const char* name;
        std::vector<std::vector<Ev>> polls;
        std::vector<bool> heard;
    } cases[] = {
        {"focus lost and back", {{Blur}, {Focus}}, {true, false}},
        {"iconified, which takes the focus", {{Blur}, {Iconify}, {Restore}, {Focus}}, {true, false}},
        {"iconified and its focus loss in one poll", {{Blur, Iconify}, {Restore, Focus}}, {true, false}},
        {"restored but still unfocused", {{Iconify}, {Blur}, {Restore}}, {true}},
        {"focused again while iconified", {{Iconify}, {Blur}, {Focus}}, {true}},
        {"a focus gain alone", {{Focus}}, {}},
        {"focus taken and handed back within one poll", {{Blur, Focus}}, {}},
        {"back and away again within one poll", {{Blur}, {Focus, Blur}, {Focus}}, {true, false}},
    };
    // A new engine and input for each row, so no focus state or logged pause carries over from the
    // row before.
    for (const auto& c : cases) {
        EngineConfig cfg;
        cfg.echoWarnings = false;
        Engine engine(cfg);
        WindowInput in;
        auto& log = engine.scene().create("Log").addComponent<PauseLog>();
        for (const std::vector<Ev>& poll : c.polls) {
            for (Ev ev : poll) {
                if (ev == Iconify || ev == Restore) in.iconified(ev == Iconify);
                else in.focused(ev == Focus);
            }
            // Called once after all of a poll's events, so only the state they end in counts: Blur
            // then Focus in one list sends nothing. It also runs when nothing changed, and must
            // then stay silent. In "restored but still unfocused", Iconify pauses, Blur adds
            // nothing, and Restore leaves the focus lost, so a single true is heard.
            in.sendPause(engine);
            engine.step(1.0f / 60);
        }
        EXPECT_EQ(log.seen, c.heard) << c.name;
    }
}

TEST_F(WindowInputTest, F11AsksForFullScreenOncePerPress) {
    EXPECT_FALSE(in_.takeFullScreenToggle());
    in_.key(e(), GLFW_KEY_F11, GLFW_PRESS);
    in_.key(e(), GLFW_KEY_F11, GLFW_REPEAT);
    in_.key(e(), GLFW_KEY_F11, GLFW_RELEASE);
    // Press, repeat and release add up to one request, and taking it clears it.
    EXPECT_TRUE(in_.takeFullScreenToggle());
    EXPECT_FALSE(in_.takeFullScreenToggle());
    e().step(1.0f / 60);
    EXPECT_FALSE(e().input().keyDown(Key::Escape));
}

}  // namespace
}  // namespace swish
#endif
