// The scene's pixel budget from frame times: no window, only the decisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gl/ResolutionController.h"

namespace swish {
namespace {

constexpr double kRefresh = 1.0 / 60;

struct Run {
    double ms;
    int frames;
};

struct Case {
    const char* name;
    std::vector<Run> runs;
    RenderBudget want;
};

size_t feed(ResolutionController& c, const std::vector<Run>& runs) {
    size_t changes = 0;
    for (const Run& r : runs)
        for (int i = 0; i < r.frames; ++i) changes += c.frame(r.ms / 1000) ? 1 : 0;
    return changes;
}

class Decisions : public ::testing::TestWithParam<Case> {};

TEST_P(Decisions, EndAtTheBudget) {
    ResolutionController c;
    c.setRefreshInterval(kRefresh);
    feed(c, GetParam().runs);
    EXPECT_EQ(c.budget().scale, GetParam().want.scale);
    EXPECT_EQ(c.budget().samples, GetParam().want.samples);
}

INSTANTIATE_TEST_SUITE_P(
    FrameTimes, Decisions,
    ::testing::Values(
        Case{"HoldingTheRefreshKeepsEverything", {{16.7, 600}}, {1.0f, 4}},
        Case{"AFewHitchesAreNotAMiss", {{16.7, 20}, {120, 3}, {16.7, 20}, {250, 4}, {16.7, 20}}, {1.0f, 4}},
        Case{"JustOverTheMarginStepsToWhatFits", {{21, 9}}, {0.875f, 2}},
        Case{"TwiceTheRefreshSkipsToUnderHalfTheCost", {{33.4, 9}}, {0.75f, 1}},
        Case{"FarTooSlowStopsAtHalfASide", {{400, 200}}, {0.5f, 1}},
        Case{"HeldJustShortOfTheWaitStays", {{400, 9}, {16.7, 8 + 119}}, {0.5f, 1}},
        Case{"HeldForTheWaitClimbsOneRung", {{400, 9}, {16.7, 8 + 120}}, {0.5625f, 1}},
        Case{"NoVsyncAndFastClimbsToTheTop", {{400, 200}, {5, 2000}}, {1.0f, 4}},
        Case{"ASlowPatchAfterAClimbGoesBackDown", {{33.4, 9}, {16.7, 128}, {33.4, 9}}, {0.5f, 1}},
        // Without vsync the frames show their work: room for a hitch is kept.
        Case{"UnpacedWithRoomKeepsEverything", {{10.5, 600}}, {1.0f, 4}},
        Case{"UnpacedWithoutRoomStepsToWhereThereIs", {{15.5, 9}}, {0.875f, 2}},
        Case{"UnpacedJustUnderTheMarginStays", {{13.2, 600}}, {1.0f, 4}},
        Case{"UnpacedClimbsNotIntoNoRoom", {{15.5, 9}, {10, 1900}}, {0.875f, 2}},
        Case{"UnpacedTriesAClimbAfterTheLongestWait", {{15.5, 9}, {10, 1940}}, {1.0f, 2}},
        Case{"UnpacedClimbsWhereTheRungAboveFits", {{15.5, 9}, {8, 200}}, {1.0f, 2}},
        // Frames sitting at the refresh again are paced: held, not short of room.
        Case{"PacedAgainAfterAnUnpacedSpellHolds", {{10.5, 100}, {16.7, 2000}}, {1.0f, 4}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Without vsync, a frame whose work follows its pixels: the controller settles where a hitch
// has room, not lower than it must, and stays there but for a rare try of the rung above. Each machine draws the full budget under
// the refresh: a frame that takes it or more looks the same as a held one on a paced display.
TEST(ResolutionController, UnpacedSettlesWithRoomAndStays) {
    struct Machine {
        double fixedMs, pixelMs;  // the frame's work at scale 1 and 4 samples: fixed + pixels
    };
    for (const Machine m : {Machine{5, 10}, Machine{3, 12}, Machine{8, 4}, Machine{2, 13}, Machine{1, 14.5}, Machine{9, 6}}) {
        auto work = [&](RenderBudget b) {
            const double perPixel = b.samples >= 4 ? 1.0 : b.samples >= 2 ? 0.85 : 0.7;
            return m.fixedMs + m.pixelMs * double(b.scale * b.scale) * perPixel;
        };
        ResolutionController c;
        c.setRefreshInterval(kRefresh);
        std::vector<int> lateFrames(ResolutionController::kLadder.size(), 0);  // per rung, the last 3000 frames
        for (int i = 0; i < 6000; ++i) {
            c.frame(work(c.budget()) / 1000);
            if (i >= 3000) ++lateFrames[c.rung()];
        }
        const auto settled = size_t(std::max_element(lateFrames.begin(), lateFrames.end()) - lateFrames.begin());
        // Save a try of the rung above now and then (one measure's worth of frames).
        EXPECT_GE(lateFrames[settled], 3000 - 30) << m.fixedMs << " + " << m.pixelMs;
        for (int i = 0; i < 200 && c.rung() != settled; ++i) c.frame(work(c.budget()) / 1000);
        ASSERT_EQ(c.rung(), settled);
        const double ms = work(c.budget());
        if (c.rung() < c.lowestRung()) {
            EXPECT_LE(ms, ResolutionController::kBusyAbove * kRefresh * 1000) << m.fixedMs << " + " << m.pixelMs;
        }
        // The rung above would have left no room: the controller did not give up more than it had to.
        if (c.rung() > 0) {
            EXPECT_GT(work(ResolutionController::kLadder[c.rung() - 1]), ResolutionController::kRoomBelow * kRefresh * 1000)
                << m.fixedMs << " + " << m.pixelMs;
        }
    }
}

// A slow patch (another program busy for half a second) takes the budget further down than
// the machine needs; once it is over, within a minute and a half at 60 Hz the budget is back
// where a hitch has room and the rung above would leave none.
TEST(ResolutionController, UnpacedComesBackAfterASlowPatch) {
    struct Machine {
        double fixedMs, pixelMs;
    };
    for (const Machine m : {Machine{8, 4}, Machine{5, 10}, Machine{9, 6}, Machine{3, 12}, Machine{1, 14.5}}) {
        double load = 1;
        auto work = [&](RenderBudget b) {
            const double perPixel = b.samples >= 4 ? 1.0 : b.samples >= 2 ? 0.85 : 0.7;
            return load * (m.fixedMs + m.pixelMs * double(b.scale * b.scale) * perPixel);
        };
        ResolutionController c;
        c.setRefreshInterval(kRefresh);
        for (int i = 0; i < 3000; ++i) c.frame(work(c.budget()) / 1000);
        const size_t before = c.rung();
        load = 2.5;
        for (int i = 0; i < 30; ++i) c.frame(work(c.budget()) / 1000);
        const size_t patch = c.rung();
        ASSERT_GT(patch, before) << m.fixedMs << " + " << m.pixelMs << ": the slow patch went unnoticed";
        load = 1;
        for (int i = 0; i < 5400; ++i) c.frame(work(c.budget()) / 1000);
        EXPECT_LT(c.rung(), patch) << m.fixedMs << " + " << m.pixelMs;
        EXPECT_LE(work(c.budget()), ResolutionController::kBusyAbove * kRefresh * 1000) << m.fixedMs << " + " << m.pixelMs;
        if (c.rung() > 0) {
            EXPECT_GT(work(ResolutionController::kLadder[c.rung() - 1]), ResolutionController::kRoomBelow * kRefresh * 1000)
                << m.fixedMs << " + " << m.pixelMs;
        }
    }
}

// A climb that misses at once makes the next one wait twice as long, up to a cap; a climb
// that holds brings the wait back.
TEST(ResolutionController, AFailedClimbDoublesTheWaitAndAHeldOneResetsIt) {
    ResolutionController c;
    c.setRefreshInterval(kRefresh);
    const int window = int(ResolutionController::kWindow);
    feed(c, {{400, window}});  // to the bottom rung
    int wait = ResolutionController::kFirstClimbWait;
    for (int attempt = 0; attempt < 6; ++attempt) {
        ASSERT_EQ(c.climbWait(), wait);
        const size_t from = c.rung();
        feed(c, {{16.7, window - 2 + wait}});
        ASSERT_EQ(c.rung(), from) << "no climb one frame short of " << wait << " held frames";
        feed(c, {{16.7, 1}});
        ASSERT_EQ(c.rung(), from - 1) << "climbed after " << wait << " held frames";
        feed(c, {{400, window}});
        ASSERT_EQ(c.rung(), c.lowestRung()) << "and missed at once";
        wait = std::min(2 * wait, ResolutionController::kLongestClimbWait);
    }
    EXPECT_EQ(c.climbWait(), ResolutionController::kLongestClimbWait);
    feed(c, {{16.7, window - 1 + wait}, {16.7, ResolutionController::kLongestClimbWait}});
    EXPECT_LT(c.rung(), c.lowestRung());
    EXPECT_EQ(c.climbWait(), ResolutionController::kFirstClimbWait);
}

// Tests and screenshots pin the scale: nothing moves it, and it stays in range.
TEST(ResolutionController, AFixedScaleNeverChangesAndIsClamped) {
    struct Pin {
        float given, kept;
    };
    for (const Pin p : {Pin{1, 1}, Pin{0.7f, 0.7f}, Pin{0.2f, 0.5f}, Pin{3, 1}}) {
        ResolutionController c(p.given);
        EXPECT_FALSE(c.adaptive());
        EXPECT_EQ(feed(c, {{400, 300}, {1, 3000}}), 0u);
        EXPECT_EQ(c.budget(), (RenderBudget{p.kept, 4})) << p.given;
    }
}

TEST(ResolutionController, TheLadderRunsFromFullToHalfASideAndNeverGrows) {
    const auto& l = ResolutionController::kLadder;
    EXPECT_EQ(l.front(), (RenderBudget{1.0f, 4}));
    EXPECT_EQ(l[ResolutionController().lowestRung()], (RenderBudget{0.5f, 1}));
    EXPECT_LE(l.back().scale, 0.5f / 2.625f) << "a phone's screen of ratio 2.625 gets to half a CSS pixel a side";
    for (size_t i = 1; i < l.size(); ++i) {
        EXPECT_LE(l[i].scale, l[i - 1].scale);
        EXPECT_LE(l[i].samples, l[i - 1].samples);
        EXPECT_FALSE(l[i] == l[i - 1]);
    }
}

// A dense screen lowers the floor to about half a CSS pixel a side, never under the ladder nor
// above half a side; raised over the budget in use, it takes the budget up with it.
TEST(ResolutionController, ADenseScreenLowersTheFloorToItsCssPixels) {
    struct Floor {
        float asked, lowest;
    };
    for (const Floor f : {Floor{1, 0.5f}, Floor{0.5f, 0.5f}, Floor{0.5f / 1.5f, 0.3125f}, Floor{0.5f / 2.625f, 0.1875f},
                          Floor{0.45f, 0.4375f}, Floor{0.25f, 0.25f}, Floor{0.1f, 0.1875f}}) {
        ResolutionController c;
        c.setRefreshInterval(kRefresh);
        c.setLowestScale(f.asked);
        feed(c, {{400, 200}});
        EXPECT_EQ(c.budget(), (RenderBudget{f.lowest, 1})) << f.asked;
        c.setLowestScale(1);
        EXPECT_EQ(c.budget(), (RenderBudget{0.5f, 1})) << "raised back: " << f.asked;
    }
}

}  // namespace
}  // namespace swish
