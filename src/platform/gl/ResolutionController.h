#pragma once
// How many pixels the 3D scene can afford: a ladder of budgets from the full device resolution
// with 4x multisampling down to half the device pixels a side with none (lower on a dense
// screen, see setLowestScale), climbed frame by frame from measured frame times against the
// display's refresh interval.
//
// Down is quick and may skip rungs (a frame that takes twice the refresh needs about half the
// pixels); up is one rung at a time, only after the refresh has been held for a while, and a
// climb that fails at once doubles the wait before the next one, so a budget at the edge does
// not flicker. No GL: the renderer asks it what to draw at.
//
// A display that does not pace presents (no vsync, a virtual screen) shows its frames' work
// directly: frames come in under the refresh. There the budget keeps room for a hitch, since a
// player on a slow GPU would rather lose a little sharpness than drop a frame at every one: the
// median frame stays under kBusyAbove of the refresh (software-rendered frames' 95th percentile
// runs a tenth to a quarter over their median), and a step, down or up, aims at kRoomBelow of it.
// What a rung costs there is worked out from the pixels and the part of the frame that no
// budget changes, learnt from the measures either side of each climb. A paced display hides
// that room (a held frame takes the refresh whatever its work), so there the budget climbs by
// trying, as above.
#include <array>
#include <cstddef>
#include <vector>

namespace swish {

struct RenderBudget {
    float scale;  // of the device pixels, on each side
    int samples;  // 4, 2 or 1 (no multisampling)
    bool operator==(const RenderBudget&) const = default;
};

class ResolutionController {
public:
    static constexpr std::array<RenderBudget, 13> kLadder{{{1.0f, 4}, {1.0f, 2}, {0.875f, 2}, {0.75f, 2},
                                                           {0.75f, 1}, {0.625f, 1}, {0.5625f, 1}, {0.5f, 1},
                                                           {0.4375f, 1}, {0.375f, 1}, {0.3125f, 1}, {0.25f, 1},
                                                           {0.1875f, 1}}};
    static constexpr float kLowestScale = 0.5f;  // the floor unless a dense screen lowers it
    static constexpr size_t kWindow = 9;          // frames whose median is the measure
    static constexpr float kMissAbove = 1.2f;     // median over this many refreshes: step down
    static constexpr float kHeldBelow = 1.08f;    // at most this many: the refresh is held
    static constexpr float kAimAt = 0.85f;        // a step down aims under the refresh by this
    static constexpr float kUnpacedBelow = 0.95f;  // a median this far under the refresh: not paced
    static constexpr float kPacedFastest = 0.97f;  // every frame at least this: paced again
    static constexpr float kBusyAbove = 0.8f;      // unpaced, a median over this much steps down
    static constexpr float kRoomBelow = 0.65f;     // unpaced, steps aim under this much
    static constexpr int kFirstClimbWait = 120;   // frames the refresh is held before a climb
    static constexpr int kLongestClimbWait = 1920;

    // `fixedScale` > 0: always that scale (clamped to 0.5..1) with 4x multisampling, for
    // pictures that must come out the same every run.
    explicit ResolutionController(float fixedScale = 0);

    void setRefreshInterval(double seconds);
    // The smallest scale the ladder may go down to, its nearest rung (the scale clamped to the
    // last rung..kLowestScale). A dense screen's scene may have as many pixels as a screen of
    // ratio 1 has at its floor: half a CSS pixel a side, 0.19 of a side at ratio 2.625.
    void setLowestScale(float scale);
    size_t lowestRung() const { return lowest_; }
    double refreshInterval() const { return refresh_; }
    // One frame's time, present to present, in seconds. True when the budget changed.
    bool frame(double seconds);

    RenderBudget budget() const { return fixed_ > 0 ? RenderBudget{fixed_, 4} : kLadder[rung_]; }
    bool adaptive() const { return fixed_ <= 0; }
    size_t rung() const { return rung_; }
    int climbWait() const { return climbWait_; }

private:
    void moveTo(size_t rung);
    double predict(size_t to, double median) const;
    void learnUnscaled(double median);
    static float cost(const RenderBudget& b);

    float fixed_ = 0;
    double refresh_ = 1.0 / 60;
    size_t rung_ = 0;
    size_t lowest_ = 0;           // the last rung the ladder may use (set by the constructor)
    std::vector<double> recent_;  // frame times since the last change, the last kWindow of them
    int held_ = 0;                // frames in a row the refresh was held
    int climbWait_ = kFirstClimbWait;
    int sinceClimb_ = -1;         // frames since the last climb (-1: none pending)
    bool unpaced_ = false;        // the frames show their work, not the display's pace
    double unscaled_ = 0;         // seconds of a frame no budget changes (the game, the UI, the present)
    double beforeClimb_ = 0;      // the median the last climb left, and its budget's cost
    float beforeCost_ = 0;
    bool learning_ = false;       // the first measure after an unpaced climb teaches unscaled_
};

}  // namespace swish
