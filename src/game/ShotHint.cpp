#include "game/ShotHint.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "match/GameMgr.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/RectTransform.h"
#include "shooting/Shooter.h"

namespace swish {

namespace {
// The hand's loop, in real seconds: it waits (a player who shoots at once never sees it),
// comes to the ball, presses, swipes (for the hold that scores) and lets go.
constexpr float kWait = 1.0f;
constexpr float kApproach = 0.45f;
constexpr float kPress = 0.3f;
constexpr float kLift = 0.35f;
// A flight is judged once it drops back through the ring's height; the word waits this long
// for a goal that would make it wrong (a ball rolling round the rim and in).
constexpr float kVerdictWait = 0.6f;
constexpr float kFindBall = 0.25f;  // real seconds to find the thrown ball after the shot

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Canvas point (origin bottom-left) to the anchored position of a child centred on the canvas.
void put(SceneObject* o, Vec2 canvasPoint, Vec2 canvasSize) {
    if (!o) return;
    if (auto* rt = o->getComponent<RectTransform>())
        rt->setAnchoredPosition({canvasPoint.x - canvasSize.x * 0.5f, canvasPoint.y - canvasSize.y * 0.5f});
}
}  // namespace

void ShotHint::reflect(TypeBuilder<ShotHint>& b) {
    b.field("group", &ShotHint::group).required();
    b.field("hand", &ShotHint::hand).required();
    b.field("press", &ShotHint::press);
    b.field("trail", &ShotHint::trail);
    b.field("word", &ShotHint::word).required();
    b.field("wordGroup", &ShotHint::wordGroup).required();
    b.field("ring", &ShotHint::ring).required();
    b.field("ringRadius", &ShotHint::ringRadius);
    b.field("holdSeconds", &ShotHint::holdSeconds);
    b.field("releaseHeight", &ShotHint::releaseHeight);
    b.field("goalsToLearn", &ShotHint::goalsToLearn);
    b.field("missWords", &ShotHint::missWords);
    b.field("wordSeconds", &ShotHint::wordSeconds);
}

const char* ShotHint::wordFor(Miss m) {
    switch (m) {
        case Miss::Long: return "Too strong";
        case Miss::Short: return "Too soft";
        case Miss::Left: return "A little left";
        case Miss::Right: return "A little right";
        case Miss::None: break;
    }
    return "";
}

void ShotHint::follow(Flight& f, float forward, float right, float up, float forwardSpeed, float upSpeed,
                      float ringRadius) {
    if (f.decided) return;
    // Coming back towards the shooter while well above the ring: it struck the board.
    if (f.rose && up > 0.3f && forwardSpeed < -0.5f) f.bounced = true;
    // Past the board while still above the ring: it flies over, no need to wait for its fall.
    if (up > 0 && forward > 1.5f * ringRadius) {
        f.decided = true;
        f.verdict = Miss::Long;
        return;
    }
    if (up > 0) {
        f.rose = true;
        return;
    }
    if (upSpeed >= 0) return;
    f.decided = true;
    if (!f.rose) {  // it came down before it ever reached the ring
        f.verdict = Miss::Short;
    } else if (f.bounced) {
        f.verdict = Miss::Long;
    } else if (std::fabs(right) > std::fabs(forward) && std::fabs(right) > 0.25f * ringRadius) {
        f.verdict = right > 0 ? Miss::Right : Miss::Left;
    } else {
        f.verdict = forward > 0 ? Miss::Long : Miss::Short;
    }
}

void ShotHint::start() {
    SceneObject* manager = find("GameManager");
    assert(manager && "ShotHint needs an object named GameManager");
    gm_ = manager ? manager->getComponent<GameMgr>() : nullptr;
    if (SceneObject* cam = find("ShooterCam")) shooter_ = cam->getComponent<Shooter>();
    fakeBall_ = find("FakeBasketBall");
    lastScore_ = gm_ ? gm_->score : 0;
    goals_ = engine().settings().getInt(kSettingsKey, 0);
    if (group) group->alpha = 0;
    if (wordGroup) wordGroup->alpha = 0;
}

Vec2 ShotHint::pressPoint() const {
    const Camera* cam = Camera::main(engine());
    if (!cam || !fakeBall_) return {0, 0};
    // On the ball right of and a little above its centre: the hand below the fingertip stays on
    // screen, and the ball's middle stays in sight.
    const SceneObject& eye = cam->object();
    const float r = 0.5f * fakeBall_->lossyScale().x;
    const Vec3 p = cam->worldToScreenPoint(fakeBall_->position() + eye.right() * (0.5f * r) + eye.up() * (0.2f * r));
    return {p.x, p.y};
}

Vec2 ShotHint::releasePoint() const {
    // Straight above the ball's centre: the aim under the finger is then the hoop's line.
    const Camera* cam = Camera::main(engine());
    const Vec2 at = pressPoint();
    const float x = cam && fakeBall_ ? cam->worldToScreenPoint(fakeBall_->position()).x : at.x;
    return {x, std::max(at.y, engine().screenSize().y * releaseHeight)};
}

void ShotHint::update() {
    const GameMgr* gm = gm_.get();
    if (!gm) return;
    const float dt = engine().time().unscaledDeltaTime();

    if (gm->score != lastScore_) {
        if (gm->score > lastScore_) {
            ++goalsThisMatch_;
            if (goals_ < goalsToLearn) engine().settings().setInt(kSettingsKey, ++goals_);
        }
        lastScore_ = gm->score;
        pending_ = Miss::None;
        verdictAge_ = -1;
        flying_.reset();
        wordAge_ = -1;  // a word still up was wrong: the ball went in after all
        if (wordGroup) wordGroup->alpha = 0;
    }

    track();
    if (pending_ != Miss::None && (verdictAge_ += dt) >= kVerdictWait) {
        if (goals_ < goalsToLearn && wordsShown_ < missWords) showWord(pending_);
        pending_ = Miss::None;
        verdictAge_ = -1;
    }
    if (wordAge_ >= 0 && wordGroup) {
        wordAge_ += dt;
        const float t = wordSeconds > 0 ? wordAge_ / wordSeconds : 1;
        wordGroup->alpha = t < 0.7f ? 1.0f : std::max(0.0f, 1 - (t - 0.7f) / 0.3f);
        const float s = 1 + 0.3f * std::max(0.0f, 1 - wordAge_ * 6);
        if (word) word->object().setLocalScale({s, s, 1});
        if (t >= 1) {
            wordAge_ = -1;
            wordGroup->alpha = 0;
        }
    }

    const bool resting = fakeBall_ && fakeBall_->activeInHierarchy();
    const bool show = goals_ < goalsToLearn && goalsThisMatch_ == 0 && resting && shooter_ &&
                      shooter_->state() == ShotState::Ready && !engine().input().pointerHeld() &&
                      engine().time().timeScale() > 0 && !gm->iswitching && !gm->islastshot;
    if (!show) {
        handShown_ = false;
        clock_ = 0;
        if (group) group->alpha = 0;
        return;
    }
    handShown_ = true;
    clock_ += dt;
    const float loop = kWait + kApproach + kPress + holdSeconds + kLift;
    if (clock_ >= loop) clock_ = std::fmod(clock_, loop);
    placeHand(clock_ - kWait);
}

void ShotHint::track() {
    const bool resting = fakeBall_ && fakeBall_->activeInHierarchy();
    if (wasResting_ && !resting && gm_ && !gm_->islastshot) waitShot_ = 0;
    wasResting_ = resting;
    if (waitShot_ >= 0) {
        // The newest normal ball in the scene is the one just thrown.
        SceneObject* newest = nullptr;
        for (const auto& o : engine().scene().objects())
            if (o->compareTag("BasketBall") && o->activeInHierarchy() &&
                (!newest || o->instanceId() > newest->instanceId()))
                newest = o.get();
        if (newest && newest != flying_.get()) {
            flying_ = newest;
            flight_ = Flight{};
            waitShot_ = -1;
            const Camera* cam = Camera::main(engine());
            if (ring && cam) {
                Vec3 f = ring->position() - cam->object().position();
                f.y = 0;
                if (f.length() > 1e-4f) forward_ = f.normalized();
            }
        } else if ((waitShot_ += engine().time().unscaledDeltaTime()) > kFindBall) {
            waitShot_ = -1;
        }
    }
    SceneObject* ball = flying_.get();
    if (!ball || !ring) return;
    const auto* body = ball->getComponent<RigidBody>();
    const Vec3 v = body ? body->velocity() : Vec3::zero();
    const Vec3 d = ball->position() - ring->position();
    const Vec3 r{forward_.z, 0, -forward_.x};
    follow(flight_, dot(d, forward_), dot(d, r), d.y, dot(v, forward_), v.y, ringRadius);
    if (!flight_.decided) return;
    flying_.reset();
    pending_ = flight_.verdict;
    verdictAge_ = 0;
}

void ShotHint::showWord(Miss m) {
    if (!word || !wordGroup) return;
    ++wordsShown_;
    word->setText(wordFor(m));
    wordGroup->alpha = 1;
    wordAge_ = 0;
}

void ShotHint::placeHand(float t) {
    auto* rt = getComponent<RectTransform>();
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!canvas || canvas->scaleFactor() <= 0 || !group) return;
    const float k = canvas->scaleFactor();
    const Vec2 size = canvas->size();
    const Vec2 from = pressPoint() * (1 / k), to = releasePoint() * (1 / k);
    const float swipeAt = kApproach + kPress, liftAt = swipeAt + holdSeconds;

    Vec2 tip = from;
    float alpha = 1, handScale = 1, pressScale = 0, trailLength = 0, trailAlpha = 0;
    if (t < 0) {
        alpha = 0;
    } else if (t < kApproach) {
        const float u = smooth(t / kApproach);
        tip = from + Vec2{70, -90} * (1 - u);
        alpha = u;
    } else if (t < swipeAt) {
        const float u = smooth((t - kApproach) / kPress);
        handScale = 1 - 0.12f * u;
        pressScale = u;
    } else if (t < liftAt) {
        // The finger moves at an even pace: the swipe's length in time is what sets the speed.
        const float u = holdSeconds > 0 ? (t - swipeAt) / holdSeconds : 1;
        tip = from + (to - from) * u;
        handScale = 0.88f;
        trailLength = std::hypot(to.x - from.x, to.y - from.y) * u;
        trailAlpha = 1;
    } else if (t < liftAt + kLift) {
        const float u = (t - liftAt) / kLift;
        tip = to;
        handScale = 0.88f + 0.3f * u;
        alpha = 1 - u;
        trailLength = std::hypot(to.x - from.x, to.y - from.y);
        trailAlpha = 1 - u;
    } else {
        alpha = 0;
    }
    group->alpha = alpha;
    if (hand) {
        put(hand.get(), tip, size);
        hand->setLocalScale({handScale, handScale, 1});
    }
    if (press) {
        put(press.get(), from, size);
        press->setLocalScale({pressScale, pressScale, 1});
    }
    const float swiped = trailLength / std::max(1.0f, std::hypot(to.x - from.x, to.y - from.y));
    for (size_t i = 0; i < trail.size(); ++i) {
        SceneObject* dot = trail[i].get();
        if (!dot) continue;
        const float at = float(i + 1) / float(trail.size() + 1);
        put(dot, from + (to - from) * at, size);
        const float s = swiped >= at ? 1.0f : 0.0f;
        dot->setLocalScale({s, s, 1});
        if (auto* img = dot->getComponent<Image>()) img->color.a = 0.8f * trailAlpha;
    }
}

}  // namespace swish
