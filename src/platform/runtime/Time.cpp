#include "platform/runtime/Time.h"

#include <algorithm>

namespace swish {

namespace {
// Below this the accumulator is taken as holding a whole step: 1/60 s frames add up to
// 0.02 s steps only within rounding.
constexpr double kStepSlack = 1e-9;
}

void Time::setTimeScale(float s) {
    s = std::max(s, 0.0f);
    if (s == timeScale_) return;
    timeScale_ = s;
    if (scaleChanged_) scaleChanged_(s);
}

void Time::beginFrame(double dt) {
    inFrame_ = true;
    if (!(dt > 0)) dt = 0;  // negative or NaN frame times (a clock glitch) count as no time
    dt = std::min(dt, static_cast<double>(kMaxFrameTime));
    unscaledDt_ = dt;
    scaledDt_ = dt * timeScale_;
    realTime_ += dt;
    scaledTime_ += scaledDt_;
    accumulator_ += scaledDt_;
    if (scaledDt_ == 0) {
        smoothDt_ = 0;
        smoothSeeded_ = false;
    } else if (!smoothSeeded_) {
        smoothDt_ = scaledDt_;
        smoothSeeded_ = true;
    } else {
        smoothDt_ += (scaledDt_ - smoothDt_) * 0.2;
    }
}

bool Time::hasFixedStep() const { return accumulator_ + kStepSlack >= kFixedStep; }

float Time::stepFraction() const {
    return static_cast<float>(std::clamp(accumulator_ / kFixedStep, 0.0, 1.0));
}

void Time::consumeFixedStep() {
    accumulator_ -= kFixedStep;
    if (accumulator_ < 0) accumulator_ = 0;
}

}  // namespace swish
