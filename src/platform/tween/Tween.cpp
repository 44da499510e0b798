#include "platform/tween/Tween.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/tween/Tweener.h"

namespace swish {

float ease(EaseType type, float t) {
    if (!(t > 0)) return 0;  // NaN too
    if (t >= 1) return 1;
    constexpr float kHalfPi = mathf::kPi * 0.5f;
    switch (type) {
        case EaseType::Linear: return t;
        case EaseType::EaseInQuad: return t * t;
        case EaseType::EaseOutQuad: return 1 - (1 - t) * (1 - t);
        case EaseType::EaseInOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case EaseType::EaseInCubic: return t * t * t;
        case EaseType::EaseOutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case EaseType::EaseInOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            const float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case EaseType::EaseInExpo: return std::exp2(10 * t - 10);
        case EaseType::EaseOutExpo: return 1 - std::exp2(-10 * t);
        case EaseType::EaseInOutExpo:
            return t < 0.5f ? std::exp2(20 * t - 10) * 0.5f : 1 - std::exp2(10 - 20 * t) * 0.5f;
        case EaseType::EaseInSine: return 1 - std::cos(t * kHalfPi);
        case EaseType::EaseOutSine: return std::sin(t * kHalfPi);
        case EaseType::EaseInOutSine: return 0.5f * (1 - std::cos(t * mathf::kPi));
    }
    return t;
}

// --- Tweener -----------------------------------------------------------------------------

namespace {
// A tween is done this close to its time: 90 frames of 1/60 s add up to 1.5 s only within
// rounding.
constexpr double kSlack = 1e-6;
}  // namespace

double Tweener::clock(const Running& r) const {
    const Time& t = engine().time();
    return r.p.realTime ? t.realtimeAsDouble() : t.timeAsDouble();
}

void Tweener::begin(Running& r) {
    r.begun = true;
    const SceneObject& o = object();
    switch (r.p.kind) {
        case Kind::Move: r.from = o.position(); break;
        case Kind::Scale: r.from = o.localScale(); break;
        case Kind::Shake: r.startRot = o.localRotation(); break;
    }
}

void Tweener::apply(const Running& r, float t) {
    SceneObject& o = object();
    const float e = ease(r.p.ease, t);
    switch (r.p.kind) {
        case Kind::Move:
            o.setPosition(e == 1 ? r.p.target : e == 0 ? r.from : lerpUnclamped(r.from, r.p.target, e));
            break;
        case Kind::Scale:
            o.setLocalScale(e == 1 ? r.p.target : e == 0 ? r.from : lerpUnclamped(r.from, r.p.target, e));
            break;
        case Kind::Shake: {
            // Swings whose size dies away as the ease runs from 0 to 1: at the end of the cycle
            // the object is back at rest, whatever the ease type.
            const float size = (1 - e) * std::sin(2 * mathf::kPi * kShakeSwings * t);
            if (t >= 1 || size == 0) o.setLocalRotation(r.startRot);
            else o.setLocalRotation(r.startRot * Quat::euler(r.p.target * size));
            break;
        }
    }
}

void Tweener::end(Running& r) {
    if (r.p.kind == Kind::Shake && r.begun) object().setLocalRotation(r.startRot);
}

void Tweener::run(const Params& p) {
    for (size_t i = 0; i < tweens_.size(); ++i)
        if (tweens_[i].p.kind == p.kind) {
            end(tweens_[i]);
            tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    Running r;
    r.p = p;
    if (!(p.time > 0) && !(p.delay > 0)) {
        // No time to run: the end state at once (a shake of no time leaves the object at rest).
        begin(r);
        apply(r, 1);
        return;
    }
    r.stamp = clock(r);
    if (!(p.delay > 0)) begin(r);
    tweens_.push_back(r);
}

void Tweener::stopAll() {
    for (Running& r : tweens_) end(r);
    tweens_.clear();
}

void Tweener::update() {
    for (size_t i = 0; i < tweens_.size();) {
        Running& r = tweens_[i];
        const double el = clock(r) - r.stamp - r.p.delay;
        if (el + kSlack < 0) {
            ++i;
            continue;
        }
        if (!r.begun) begin(r);
        if (!(r.p.time > 0)) {  // a delayed tween of no time
            apply(r, 1);
            tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const double cycles = std::max(0.0, el) / r.p.time;
        if (r.p.loop == LoopType::None) {
            if (cycles + kSlack >= 1) {
                apply(r, 1);
                tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            apply(r, static_cast<float>(cycles));
        } else {
            // Snap to a cycle boundary when within rounding of it, so a cycle's end is exact.
            double k = std::floor(cycles);
            double frac = cycles - k;
            if (1 - frac <= kSlack) {
                k += 1;
                frac = 0;
            }
            // Ping-pong runs every odd cycle backwards; a shake starts over every cycle.
            const bool pingpong = r.p.loop == LoopType::PingPong && r.p.kind != Kind::Shake;
            auto phase = [pingpong](double cycle, double f) {
                return static_cast<float>(pingpong && std::fmod(cycle, 2.0) == 1 ? 1 - f : f);
            };
            // On a boundary, show the end of the cycle just finished.
            apply(r, frac == 0 && k > 0 ? phase(k - 1, 1) : phase(k, frac));
        }
        ++i;
    }
}

// --- the package -------------------------------------------------------------------------

namespace {
void start(SceneObject& target, const Tweener::Params& p) {
    // A tween on an object that is not active would only be stopped at once.
    if (!target.activeInHierarchy()) return;
    Tweener* t = target.getComponent<Tweener>();
    if (!t) t = &target.addComponent<Tweener>();
    t->run(p);
}
}  // namespace

namespace tween {

void moveTo(SceneObject& target, const MoveTo& p) {
    start(target, {Tweener::Kind::Move, p.position, p.easetype, p.time, p.looptype, p.ignoretimescale, p.delay});
}

void scaleTo(SceneObject& target, const ScaleTo& p) {
    start(target, {Tweener::Kind::Scale, p.scale, p.easetype, p.time, p.looptype, p.ignoretimescale, p.delay});
}

void shakeRotation(SceneObject& target, const ShakeRotation& p) {
    start(target, {Tweener::Kind::Shake, p.amount, p.easetype, p.time, p.looptype, p.ignoretimescale, p.delay});
}

void stopAll(SceneObject& target) {
    if (Tweener* t = target.getComponent<Tweener>()) t->stopAll();
}

int count(const SceneObject& target) {
    const Tweener* t = target.getComponent<Tweener>();
    return t ? t->count() : 0;
}

}  // namespace tween
}  // namespace swish
