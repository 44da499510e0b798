#include "platform/gl/ResolutionController.h"

#include <algorithm>
#include <cmath>

namespace swish {

ResolutionController::ResolutionController(float fixedScale)
    : fixed_(fixedScale > 0 ? std::clamp(fixedScale, 0.5f, 1.0f) : 0) {
    setLowestScale(kLowestScale);
}

void ResolutionController::setLowestScale(float scale) {
    scale = std::clamp(scale, kLadder.back().scale, kLowestScale);
    // The nearest rung: 0.5 / 2.625 is 0.19, and a scene a hair under it looks no different.
    size_t lowest = 0;
    for (size_t i = 1; i < kLadder.size(); ++i)
        if (std::fabs(kLadder[i].scale - scale) <= std::fabs(kLadder[lowest].scale - scale)) lowest = i;
    if (lowest == lowest_) return;
    lowest_ = lowest;
    if (rung_ > lowest_) moveTo(lowest_);
}

void ResolutionController::setRefreshInterval(double seconds) {
    if (seconds > 0) refresh_ = std::clamp(seconds, 1.0 / 480, 1.0 / 15);
}

// What a budget's pixels cost against the full one: the shaded pixels, and the samples'
// coverage, depth and resolve on top (a measured guess; every step is measured again anyway).
float ResolutionController::cost(const RenderBudget& b) {
    const float perPixel = b.samples >= 4 ? 1.0f : b.samples >= 2 ? 0.8f : 0.65f;
    return b.scale * b.scale * perPixel;
}

void ResolutionController::moveTo(size_t rung) {
    rung_ = rung;
    recent_.clear();
    held_ = 0;
}

bool ResolutionController::frame(double seconds) {
    if (fixed_ > 0 || !(seconds > 0)) return false;
    recent_.push_back(seconds);
    if (recent_.size() > kWindow) recent_.erase(recent_.begin());
    if (sinceClimb_ >= 0) ++sinceClimb_;
    if (recent_.size() < kWindow) return false;
    std::array<double, kWindow> sorted{};
    std::copy(recent_.begin(), recent_.end(), sorted.begin());
    const double fastest = *std::min_element(sorted.begin(), sorted.end());
    std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.end());
    const double median = sorted[kWindow / 2];
    if (median < kUnpacedBelow * refresh_) unpaced_ = true;
    else if (fastest >= kPacedFastest * refresh_) unpaced_ = false;

    if (median > kMissAbove * refresh_ || (unpaced_ && median > kBusyAbove * refresh_)) {
        if (rung_ >= lowest_) return false;
        // The pixels' share of the frame is taken as all of it: an overshoot is met again
        // by the next measure, a step too far by the next climb.
        const double want = double(cost(kLadder[rung_])) * (unpaced_ ? kRoomBelow : kAimAt) * refresh_ / median;
        size_t to = rung_ + 1;
        while (to < lowest_ && double(cost(kLadder[to])) > want) ++to;
        if (sinceClimb_ >= 0 && sinceClimb_ <= int(2 * kWindow)) climbWait_ = std::min(2 * climbWait_, kLongestClimbWait);
        sinceClimb_ = -1;
        moveTo(to);
        return true;
    }
    // Unpaced, the rung above is worked out from this one (all of it pixels, as above: if
    // anything, too dear); paced, it can only be tried.
    const bool room = unpaced_ ? rung_ > 0 && median * double(cost(kLadder[rung_ - 1]) / cost(kLadder[rung_])) <=
                                                  double(kRoomBelow) * refresh_
                               : median <= kHeldBelow * refresh_;
    held_ = room ? held_ + 1 : 0;
    // A climb that has held its budget for a good while was no accident: the next may be tried sooner.
    if (sinceClimb_ > kLongestClimbWait / 4) {
        climbWait_ = kFirstClimbWait;
        sinceClimb_ = -1;
    }
    if (rung_ > 0 && held_ >= climbWait_) {
        moveTo(rung_ - 1);
        sinceClimb_ = 0;
        return true;
    }
    return false;
}

}  // namespace swish
