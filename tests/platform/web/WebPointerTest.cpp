#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/web/WebPointer.h"

namespace swish {
namespace {

using Touch = WebPointer::Touch;

// What reaches the engine, as "down x y" lines in screen pixels.
std::vector<std::string> delivered(WebPointer& p) {
    Input input;
    p.deliver(input);
    input.sample();
    std::vector<std::string> out;
    for (const PointerEvent& e : input.pointerEvents()) {
        const char* kind = e.kind == PointerEvent::Kind::Down ? "down" : e.kind == PointerEvent::Kind::Move ? "move" : "up";
        out.push_back(std::string(kind) + " " + std::to_string(int(e.position.x)) + " " +
                      std::to_string(int(e.position.y)));
    }
    return out;
}

// A 412 x 915 CSS-pixel page at a device pixel ratio of 2: y flips, everything doubles.
WebPointer phone() {
    WebPointer p;
    p.setCanvas(915, 2);
    return p;
}

TEST(WebPointer, FirstFingerIsThePointerUntilItLifts) {
    WebPointer p = phone();
    p.touchStart({{7, true, 100, 800}});
    p.touchStart({{7, false, 100, 800}, {8, true, 300, 100}});  // a second finger: ignored
    p.touchMove({{7, false, 100, 800}, {8, true, 310, 110}});
    p.touchMove({{7, true, 120, 700}, {8, false, 310, 110}});
    p.touchEnd({{7, false, 120, 700}, {8, true, 310, 110}});  // the second lifts: still held
    p.touchEnd({{7, true, 130, 600}});
    EXPECT_EQ(delivered(p), (std::vector<std::string>{"down 200 230", "move 240 430", "up 260 630"}));
    // Free again: the next finger takes over.
    p.touchStart({{9, true, 0, 915}});
    EXPECT_EQ(delivered(p), (std::vector<std::string>{"down 0 0"}));
}

TEST(WebPointer, MouseDrivesItWhenNoFingerDoes) {
    WebPointer p = phone();
    p.mouseMove(10, 10);      // not held: no move
    p.mouseDown(2, 10, 10);   // right button: ignored
    p.mouseDown(0, 10, 905);
    p.touchStart({{1, true, 50, 50}});  // the mouse holds it
    p.mouseMove(20, 895);
    p.mouseUp(0, 30, 885);
    p.mouseMove(40, 875);
    EXPECT_EQ(delivered(p), (std::vector<std::string>{"down 20 20", "move 40 40", "up 60 60"}));
}

TEST(WebPointer, CancelledTouchReleasesAndMouseWaitsForTheFinger) {
    WebPointer p = phone();
    p.touchStart({{3, true, 0, 0}});
    p.mouseDown(0, 5, 5);  // a finger holds it
    p.mouseUp(0, 5, 5);
    p.touchEnd({{3, true, 1, 1}});
    EXPECT_EQ(delivered(p), (std::vector<std::string>{"down 0 1830", "up 2 1828"}));
}

}  // namespace
}  // namespace swish
