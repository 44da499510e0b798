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

// A frame at rung `to` from this rung's median: the part that no budget changes (learnt
// from climbs, nothing until one) as it is, the rest in proportion to the pixels' cost.
double ResolutionController::predict(size_t to, double median) const {
    const double unscaled = unpaced_ ? std::min(unscaled_, median) : 0.0;
    return unscaled + (median - unscaled) * double(cost(kLadder[to]) / cost(kLadder[rung_]));
}

// Two steady measures at two budgets, the one before a climb and the first after it, give the
// frame's part that does not follow the pixels. Kept under both measures: a noisy pair that
// says the pixels cost nothing (or less than nothing) then reads as mostly unscaled, and the
// next climb, tried on it, measures again.
void ResolutionController::learnUnscaled(double median) {
    const double dc = double(cost(kLadder[rung_]) - beforeCost_);
    if (!(dc > 0)) return;
    const double perCost = (median - beforeClimb_) / dc;
    const double most = 0.9 * std::min(median, beforeClimb_);
    unscaled_ = perCost > 0 ? std::clamp(median - perCost * double(cost(kLadder[rung_])), 0.0, most) : most;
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
    if (learning_ && unpaced_) learnUnscaled(median);
    learning_ = false;

    if (median > kMissAbove * refresh_ || (unpaced_ && median > kBusyAbove * refresh_)) {
        if (rung_ >= lowest_) return false;
        // An overshoot is met again by the next measure, a step too far by the next climb.
        // Unpaced, a climb that missed at once goes back only as far as still holds (the
        // budget it left did): aiming with room again would settle lower each time.
        const bool failedClimb = sinceClimb_ >= 0 && sinceClimb_ <= int(2 * kWindow);
        const double aim = (unpaced_ ? (failedClimb ? kBusyAbove : kRoomBelow) : kAimAt) * refresh_;
        size_t to = rung_ + 1;
        while (to < lowest_ && predict(to, median) > aim) ++to;
        if (failedClimb) climbWait_ = std::min(2 * climbWait_, kLongestClimbWait);
        sinceClimb_ = -1;
        moveTo(to);
        return true;
    }
    held_ = median <= (unpaced_ ? kBusyAbove : kHeldBelow) * refresh_ ? held_ + 1 : 0;
    // Unpaced, a climb is taken when the rung above is worked out to leave room, and tried
    // only after the longest wait otherwise (the estimate may be out of date: a slow patch
    // took the budget down); paced, the room cannot be seen and every climb is a try.
    const bool fits = !unpaced_ || (rung_ > 0 && predict(rung_ - 1, median) <= kRoomBelow * refresh_) ||
                      held_ >= kLongestClimbWait;
    // A climb that has held its budget for a good while was no accident: the next may be tried sooner.
    if (sinceClimb_ > kLongestClimbWait / 4) {
        climbWait_ = kFirstClimbWait;
        sinceClimb_ = -1;
    }
    if (rung_ > 0 && held_ >= climbWait_ && fits) {
        beforeClimb_ = median;
        beforeCost_ = cost(kLadder[rung_]);
        learning_ = unpaced_;
        moveTo(rung_ - 1);
        sinceClimb_ = 0;
        return true;
    }
    return false;
}

}  // namespace swish
