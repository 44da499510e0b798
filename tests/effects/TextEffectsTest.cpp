// The text effects: one table over what Typewriter and NumberCounter vary, then each one's
// rounding, text form and early end.
#include <functional>

#include "JuiceFixture.h"
#include "platform/math/Mathf.h"

using namespace swish;
using swish::test::JuiceTest;

namespace {

struct TextCase {
    const char* name;
    std::function<void(Juice&, Text&, float time, Juice::Callback)> call;
    std::string endText;
    bool instant;      // a duration <= 0 writes at once without registering
    bool firstInCall;  // its first step runs inside the call (else at the end of the frame)
};

const TextCase kOps[] = {
    {"Typewriter", [](Juice& j, Text& t, float d, Juice::Callback cb) { j.Typewriter(&t, "HELLO", d, false, {}, cb); },
     "HELLO", true, true},
    {"TypewriterReverse",
     [](Juice& j, Text& t, float d, Juice::Callback cb) { j.Typewriter(&t, "HELLO", d, true, {}, cb); }, "", true, true},
    {"NumberCounter", [](Juice& j, Text& t, float d, Juice::Callback cb) { j.NumberCounter(&t, 0, 100, d, {}, true, cb); },
     "100", false, false},
};

class TextOps : public JuiceTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextOps, FirstStepAndFinish) {
    const TextCase& c = GetParam();
    auto& t = w<Text>();
    t.setText("before");
    c.call(*juice, t, 2, note("done"));
    EXPECT_EQ(t.text() == "before", !c.firstInCall);
    te.step();
    EXPECT_NE(t.text(), "before");
    te.run(2.1f);
    EXPECT_EQ(t.text(), c.endText);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
}

TEST_P(TextOps, CancelWritesTheEndText) {
    const TextCase& c = GetParam();
    auto& t = w<Text>();
    c.call(*juice, t, 2, note("done"));
    te.run(1);
    EXPECT_NE(t.text(), c.endText);
    juice->DeregisterObject(&t, "", {});
    te.step(2);
    EXPECT_EQ(t.text(), c.endText);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
}

TEST_P(TextOps, ZeroDuration) {
    const TextCase& c = GetParam();
    auto& t = w<Text>();
    c.call(*juice, t, 0, note("done"));
    EXPECT_EQ(juice->ObjectRegistered(&t, ""), !c.instant);
    if (c.instant) {
        EXPECT_EQ(t.text(), c.endText);
    }
    te.step(3);
    EXPECT_EQ(t.text(), c.endText);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));  // the zero-duration path queues it too
}

TEST_P(TextOps, RefusedWhileRunningEvenBeforeItsFirstStep) {
    const TextCase& c = GetParam();
    auto& t = w<Text>();
    c.call(*juice, t, 1, note("first"));
    c.call(*juice, t, 1, note("second"));
    te.run(1.2f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

INSTANTIATE_TEST_SUITE_P(Ops, TextOps, ::testing::ValuesIn(kOps),
                         [](const ::testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });

// Half way through, n = length / 2 falls on a half for odd lengths: it goes to the even
// neighbour (a cut would give 2, 3, 1; rounding halves up 3, 4, 2).
TEST_F(JuiceTest, TypewriterRoundsHalvesToEven) {
    const std::pair<std::string, std::string> cases[] = {{"abcde", "ab"}, {"abcdefg", "abcd"}, {"abc", "ab"}};
    for (const auto& [text, half] : cases) {
        SceneObject& o = make("Label" + text);
        juice->Typewriter(o.getComponent<Text>(), text, 1, false, Juice::Curves::Linear());
        EXPECT_EQ(o.getComponent<Text>()->text(), "");
        te.step(2, 0.25f);  // frame times are capped at 1/3 s
        EXPECT_EQ(o.getComponent<Text>()->text(), half) << text;
    }
}

TEST_F(JuiceTest, TypewriterReverseShrinksFromWhole) {
    auto& t = w<Text>();
    juice->Typewriter(&t, "abcd", 1, true, {});
    EXPECT_EQ(t.text(), "abcd");
    te.step(1, 0.25f);
    EXPECT_EQ(t.text(), "abc");
    te.step(2, 0.25f);
    EXPECT_EQ(t.text(), "a");
}

TEST_F(JuiceTest, TypewriterCountsUtf16UnitsAndNeverSplitsAPair) {
    auto& t = w<Text>();
    // "é" is one unit, the ball emoji two (a surrogate pair): four units in all.
    juice->Typewriter(&t, "a\xC3\xA9\xF0\x9F\x8F\x80", 1, false, {});
    te.step(1, 0.25f);
    EXPECT_EQ(t.text(), "a");
    te.step(1, 0.25f);
    EXPECT_EQ(t.text(), "a\xC3\xA9");
    te.step(1, 0.25f);
    EXPECT_EQ(t.text(), "a\xC3\xA9");  // three units would cut the pair
    te.step(1, 0.25f);
    EXPECT_EQ(t.text(), "a\xC3\xA9\xF0\x9F\x8F\x80");
}

TEST_F(JuiceTest, NumberCounterStepsInTheFloatTextFormAndFinishesAsAnInteger) {
    auto& t = w<Text>();
    juice->NumberCounter(&t, 9999990, 20, 1, {}, true, note("done"));
    std::vector<std::string> shown;
    for (int i = 0; i < 6; ++i) {
        te.step(1, 0.25f);
        shown.push_back(t.text());
    }
    // Seven digits plain; 10000000 and beyond in the float's exponent form; the finish
    // writes the integer's own digits.
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown[0], "9999990");
    EXPECT_EQ(shown[1], "9999995");
    EXPECT_EQ(shown[2], "1E+07");
    EXPECT_EQ(shown[3], mathf::toString(10000005.0f));
    EXPECT_NE(shown[3].find("E+07"), std::string::npos);
    EXPECT_EQ(shown[4], "1.000001E+07");
    EXPECT_EQ(shown[5], "10000010");
    EXPECT_EQ(calls.size(), 0u);
    te.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
}

TEST_F(JuiceTest, NumberCounterEndsAsSoonAsTheNumberIsReached) {
    auto& t = w<Text>();
    juice->NumberCounter(&t, 0, 2, 1, {}, true, note("done"));
    te.step(1, 0.25f);  // the first step, at the end of the call's frame: 0
    EXPECT_EQ(t.text(), "0");
    te.step(1, 0.25f);  // 0.5 -> 0
    EXPECT_EQ(t.text(), "0");
    te.step(1, 0.25f);  // 1
    EXPECT_EQ(t.text(), "1");
    te.step(1, 0.25f);  // 1.5 -> 2: reached at progress 0.75
    EXPECT_EQ(t.text(), "2");
    EXPECT_TRUE(juice->ObjectRegistered(&t, ""));
    te.step(1, 0.25f);  // ends here, before its progress reached 1
    EXPECT_FALSE(juice->ObjectRegistered(&t, ""));
}

TEST_F(JuiceTest, NumberCounterCountsDownScalesAndIgnoresAZeroModifier) {
    auto& t = w<Text>();
    t.setText("x");
    juice->NumberCounter(&t, 0, 0, 1, {}, true, note("zero"));
    EXPECT_FALSE(juice->ObjectRegistered(&t, ""));
    target->setLocalScale({2, 2, 2});
    juice->NumberCounter(&t, 10, -30, 1, Juice::Curves::Linear(), true, note("down"));
    te.step(1, 0.25f);
    EXPECT_EQ(t.text(), "10");
    EXPECT_EQ(target->localScale().x, 0);  // grows from nothing
    te.step(2, 0.25f);
    EXPECT_EQ(t.text(), "-5");
    EXPECT_NEAR(target->localScale().x, 1, 1e-5f);
    te.step(6, 0.25f);
    EXPECT_EQ(t.text(), "-20");
    EXPECT_NEAR(target->localScale().x, 2, 1e-5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"down"}));
}

TEST_F(JuiceTest, NumberCounterOnRealTimeCountsOnAPausedScreen) {
    auto& t = w<Text>();
    te->time().setTimeScale(0);
    juice->NumberCounter(&t, 0, 10, 1, {}, false, note("real"));
    te.run(1.2f);
    EXPECT_EQ(t.text(), "10");
    EXPECT_EQ(calls, (std::vector<std::string>{"real"}));
    juice->NumberCounter(&t, 0, 10, 1, {}, true, note("scaled"));
    te.run(1.2f);
    EXPECT_EQ(t.text(), "0");
}

TEST_F(JuiceTest, NumberCounterWhoseLabelGoesBeforeItsFirstStepEndsSilently) {
    SceneObject& other = make("Other");
    juice->NumberCounter(other.getComponent<Text>(), 0, 5, 1, {}, true, note("counter"));
    destroy(other);
    te.run(1.5f);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
