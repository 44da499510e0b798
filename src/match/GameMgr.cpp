/*
 * Runs a match from a countdown and a goal count. update() drains the time and, at zero, hands
 * over once to endOfLevel(), which goes straight to the bonus shot if the target is met and
 * otherwise waits a short grace time before it decides. Goals come in through addScore(), which
 * grows the combo, adds points and picks the next shooting point; lateUpdate() then glides the
 * shooter there. After the bonus ball is thrown, LastShotDone() leads to levelUp(), and
 * StartNextLevel() resets the shared flags for the next round.
 */
#include "match/GameMgr.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <string>

#include "court/AutoMoveAndRotate.h"
#include "match/FormatTime.h"
#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/Registry.h"
#include "platform/settings/SettingsStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"
#include "shooting/CamFollow.h"
#include "shooting/Shooter.h"

namespace swish {

namespace {
constexpr float kComboDecayPerSecond = 0.3f;  // the combo window is 1 / 0.3 s
constexpr float kGraceSeconds = 2.5f;          // real seconds for balls still in flight
constexpr float kBonusAnnounceSeconds = 3;
constexpr int32_t kBonusPoints = 10;
// Authored goals per level: a level asks for at most this many points of its own, and lasts
// at most a day.
constexpr int32_t kMaxTargetScore = 1000000;
constexpr int32_t kMaxTargetTime = 86400;

// A level's target carries the score so far on top; an endless run pins it at the top instead
// of wrapping to a target that is always met.
int32_t saturatingAdd(int32_t a, int32_t b) {
    // The sum is made in 64 bits, so it can't overflow before the clamp brings it back into range.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

std::string labelled(const char* label, int32_t v) { return label + std::to_string(v); }
}  // namespace

void GameMgr::reflect(TypeBuilder<GameMgr>& b) {
    b.field("shooterCam", &GameMgr::shooterCam).required();
    b.field("centerobject", &GameMgr::centerobject).required();
    b.field("shooter", &GameMgr::shooter).required();
    b.field("GoalHolder", &GameMgr::GoalHolder).required();
    b.field("points", &GameMgr::points).required();
    b.field("lerpTime", &GameMgr::lerpTime);
    b.field("pointindex", &GameMgr::pointindex);
    b.field("canswitchpoint", &GameMgr::canswitchpoint);
    b.field("islastshot", &GameMgr::islastshot);
    b.field("effectScoreofShotSound", &GameMgr::effectScoreofShotSound);
    b.field("gameoverSound", &GameMgr::gameoverSound);
    b.field("levelupSound", &GameMgr::levelupSound);
    b.field("bounsSound", &GameMgr::bounsSound);
    b.field("lastshotSound", &GameMgr::lastshotSound);
    b.field("bigscoreSound", &GameMgr::bigscoreSound);
    b.field("gameoverPanel", &GameMgr::gameoverPanel).required();
    b.field("levelupPanel", &GameMgr::levelupPanel).required();
    b.field("bounsshotPanel", &GameMgr::bounsshotPanel).required();
    b.field("comboPanel", &GameMgr::comboPanel).required();
    b.field("time3dtext", &GameMgr::time3dtext).required();
    b.field("bestscoretext", &GameMgr::bestscoretext).required();
    b.field("leveltext", &GameMgr::leveltext).required();
    b.field("scoretext", &GameMgr::scoretext).required();
    b.field("targettext", &GameMgr::targettext).required();
    b.field("comboLabel", &GameMgr::comboLabel).required();
    b.field("comboProcess", &GameMgr::comboProcess).required();
    b.field("targetscore", &GameMgr::targetscore).required().range(0, kMaxTargetScore);
    b.field("targettime", &GameMgr::targettime).required().range(0, kMaxTargetTime);
    b.field("hidefakeball", &GameMgr::hidefakeball);
    // LastShotDone() reaches these two through invoke() by name, so the strings here and there
    // must match.
    b.method("levelUp", &GameMgr::levelUp);
    b.method("resetTimescale", &GameMgr::resetTimescale);
    // Level n reads both tables at n, up to the last level, which is then played again.
    b.rule([](const AuthoredComponent& c, const RefResolver&) -> std::optional<RuleError> {
        const json* score = c.field("targetscore");
        const json* time = c.field("targettime");
        // An absent field passes here, as required() above already covers it; only two lists of
        // different length fail.
        if (!score || !time || score->size() == time->size()) return std::nullopt;
        return RuleError{{"targetscore", "targettime"},
                         "targetscore and targettime list one entry per level and must be as long (" +
                             std::to_string(score->size()) + " and " + std::to_string(time->size()) + " levels)"};
    });
    // The rotation draws among the points before the last; the last is the bonus point.
    b.rule([](const AuthoredComponent& c, const RefResolver&) -> std::optional<RuleError> {
        const json* points = c.field("points");
        if (!points) return std::nullopt;
        if (points->size() < 2)
            return RuleError{{"points"}, "points needs at least 2 entries (shooting points, then the bonus point), got " +
                                             std::to_string(points->size())};
        for (size_t i = 0; i < points->size(); ++i)
            if ((*points)[i].is_null()) return RuleError{{"points"}, "[" + std::to_string(i) + "]: a point is missing"};
        return std::nullopt;
    });
    // start(), shooterScript() and levelUp() fetch these components and use them without a
    // fallback, so the scene must supply them.
    b.fieldObjectCarries("GoalHolder", "AutoMoveAndRotate");
    b.fieldObjectCarries("shooterCam", "Shooter");
    b.fieldObjectCarries("shooter", "CamFollow");
}

void GameMgr::start() {
    assert(!targetscore.empty() && targetscore.size() == targettime.size());
    assert(points.size() >= 2);
    Time& time = engine().time();
    time.setTargetFrameRate(60);
    time.setTimeScale(1);
    istimeout = false;
    leveltext->setText(labelled("Level: ", currentlevel + 1));
    targettext->setText(labelled("Target: ", targetscore[currentlevel]));
    setTimeRemaining(static_cast<float>(targettime[currentlevel]));
    best = engine().settings().getInt("Best", 0);
    bestscoretext->setText(labelled("Best: ", best));
    goalholderscript = GoalHolder->getComponent<AutoMoveAndRotate>();
    myaudio = object().getComponent<AudioSource>();
    // Taken before any slide-in has shifted a panel; slideIn() relies on these places being the
    // resting ones.
    for (SceneObject* p : {gameoverPanel.get(), levelupPanel.get(), bounsshotPanel.get()}) {
        const RectTransform* rt = p->getComponent<RectTransform>();
        panelHomes.push_back({Ref<SceneObject>(p), p->position(), rt ? rt->anchoredPosition() : Vec2{}});
    }
}

void GameMgr::setTimeRemaining(float v) {
    // Anything not above zero is stored as 0, so the label never gets a negative number, which
    // formatTime() does not accept.
    _timeRemaining = v > 0 ? v : 0;
    time3dtext->setText(formatTime(_timeRemaining));
    _timeUpdateElapsedTime = 0;
}

void GameMgr::update() {
    if (istimeout) return;
    const float dt = engine().time().deltaTime();
    // The bare field counts down every frame; the label only about once a second.
    _timeRemaining -= dt;
    _timeUpdateElapsedTime += dt;
    // Writes back the value it already has: the call is there for the label and to restart the
    // one-second count.
    if (_timeUpdateElapsedTime >= 1) setTimeRemaining(_timeRemaining);
    if (_timeRemaining <= 0) {
        // Set before endOfLevel() so that the next frames return at the top and the level ends
        // only once, until StartNextLevel() clears it.
        istimeout = true;
        setTimeRemaining(0);
        endOfLevel();
        if (iscombopanelshowed) {
            comboPanel->setActive(false);
            iscombopanelshowed = false;
            combo = 0;
        }
    }
    // A goal fills the bar to 1 and it drains by 0.3 a second, so the next goal must come within
    // about 3.3 s or the combo falls back to 0.
    if (combo >= 1) {
        comboProcess->setFillAmount(comboProcess->fillAmount() - kComboDecayPerSecond * dt);
        if (comboProcess->fillAmount() <= 0) {
            if (iscombopanelshowed) {
                comboPanel->setActive(false);
                iscombopanelshowed = false;
            }
            combo = 0;
        }
    }
}

void GameMgr::lateUpdate() {
    // The glide rests while the bonus shot is on, which leaves the shooter object free for the
    // follow camera.
    if (iswitching && !islastshot) switchPoint();
}

void GameMgr::switchPoint() {
    canswitchpoint = false;
    // A share of the way that is left, not a fixed speed: at 60 frames a second and lerpTime 5, t
    // is about 0.083, so each frame covers some 8% of the rest. The clamp makes a very long frame
    // land on the point instead of passing it.
    const float t = mathf::clamp01(engine().time().smoothDeltaTime() * lerpTime);
    // Faces the centre from where it stands before this frame's move.
    if (settleView_) turnTowardsCentre(t);
    else shooter->lookAt(centerobject->position(), Vec3::up());
    const Vec3 from = shooter->position();
    const SceneObject& to = bonusPreparing_ ? *points.back() : *points[pointindex];
    shooter->setPosition(from + (to.position() - from) * t);
}

void GameMgr::turnTowardsCentre(float t) {
    const Vec3 want = centerobject->position() - shooter->position();
    // Standing on the centre gives no direction to face, and so short a vector can't be normalized
    // reliably.
    if (want.lengthSquared() < 1e-12f) return;
    const Vec3 now = shooter->forward();
    const Vec3 to = want.normalized();
    const Vec3 axis = cross(now, to);
    // atan2 of the cross and dot products stays accurate for very small angles, where acos would
    // lose precision.
    const float gapDeg = std::atan2(axis.length(), dot(now, to)) * mathf::kRad2Deg;
    // The same share of the gap as the glide covers of its way; the view is turned about the
    // vertical and tilted, never rolled.
    if (gapDeg < 0.01f) {
        // Sharing out the gap would never quite close it, so the last hundredth of a degree is
        // taken at once and switchPoint() goes back to plain lookAt.
        settleView_ = false;
        shooter->lookAt(centerobject->position(), Vec3::up());
        return;
    }
    // Only the view direction is turned, by gapDeg * t: a 40 degree gap with t at 0.083 turns
    // about 3.3 degrees. The rotation is then rebuilt from that direction and the world's up.
    shooter->setRotation(Quat::lookRotation(Quat::angleAxis(gapDeg * t, axis) * now, Vec3::up()));
}

void GameMgr::addScore() {
    // A bonus goal is worth a flat 10 and leaves the combo and the shooting point as they are.
    if (islastshot) {
        scoreStep(kBonusPoints);
        return;
    }
    // The combo is also the goal's worth: three goals in a row give 1, 2 and 3 points, 6 in all.
    // The label runs one behind, so the second goal shows x1, which is also when the panel first
    // appears.
    ++combo;
    iswitching = true;
    canswitchpoint = true;
    comboProcess->setFillAmount(1);
    comboLabel->setText(labelled("x", combo - 1));
    if (combo >= 2 && !iscombopanelshowed) {
        comboPanel->setActive(true);
        iscombopanelshowed = true;
    }
    scoreStep(combo);
    choosePoint();
}

void GameMgr::scoreStep(int32_t p) {
    score += p;
    scoretext->setText(std::to_string(score));
    // The best score is stored as soon as it is passed, so it does not depend on how the match
    // ends.
    if (score > best) {
        best = score;
        bestscoretext->setText(labelled("Best: ", best));
        engine().settings().setInt("Best", best);
    }
}

void GameMgr::choosePoint() {
    // The last point is the bonus point: the draw never reaches it.
    const int32_t n = static_cast<int32_t>(points.size());
    int32_t r = engine().random().range(0, n - 1);
    pointindex = r;
    // A draw that repeats the last point moves one on instead. With 6 points the draw gives 0 to
    // 4; up to currentlevel 4 a repeated 1 becomes 2, but a repeated 2 reaches the wrap at 3 and
    // becomes 0. On later levels the wrap is at 5, so only a repeated 4 goes back to 0.
    if (r == oldpointindex) {
        r = r + 1;
        pointindex = r;
        const int32_t wrap = currentlevel <= 4 ? n - 3 : n - 1;
        if (r >= wrap) {
            r = 0;
            pointindex = 0;
        }
    }
    oldpointindex = r;
}

void GameMgr::endOfLevel() {
    if (score < targetscore[currentlevel]) {
        // A resting ball already shown may still be thrown; it is just not shown again.
        hidefakeball = true;
        startSequence(checkgameover());
    } else {
        PlaylastBounsShot();
    }
}

void GameMgr::delaycheckgameover() {
    hidefakeball = true;
    startSequence(checkgameover());
}

Sequence GameMgr::checkgameover() {
    // Counted in real seconds, so a changed time scale does not stretch the wait. The score is
    // read again afterwards, since a ball that was in the air at zero may have met the target by
    // then.
    co_await WaitRealSeconds{kGraceSeconds};
    if (score < targetscore[currentlevel]) Gameover();
    else PlaylastBounsShot();
}

void GameMgr::Gameover() {
    hidefakeball = true;
    shooterScript().hideFakeBasketBall();
    play(gameoverSound);
    startSequence(PrepareGameoverAD());
}

void GameMgr::PlaylastBounsShot() {
    iswitching = true;
    canswitchpoint = true;
    // Aims at the bonus point, the last in the list. islastshot stays false until
    // PrepareLastShot() has waited, so the glide can still carry the shooter there.
    pointindex = static_cast<int32_t>(points.size()) - 1;
    bonusPreparing_ = true;
    hidefakeball = true;
    shooterScript().hideFakeBasketBall();
    play(bounsSound);
    startSequence(PrepareLastShot());
}

void GameMgr::slideIn(SceneObject& panel) {
    for (const PanelHome& h : panelHomes) {
        // Puts the panel back in its recorded place first; otherwise a panel caught mid-slide
        // would take its halfway position as the goal of the next slide.
        if (h.panel.get() != &panel) continue;
        if (RectTransform* rt = panel.getComponent<RectTransform>()) rt->setAnchoredPosition(h.anchored);
        else panel.setPosition(h.position);
    }
    // The goal is read after the reset and before the shift of 1920 to the left, so the panel
    // slides in from there and ends at home.
    const Vec3 p = panel.position();
    panel.translate(Vec3{-1920, 0, 0}, Space::Self);
    panel.setActive(true);
    // Real time: a panel due while the pause screen is open is in place under it on Resume.
    tween::moveTo(panel, {.position = p, .easetype = EaseType::EaseOutExpo, .time = 1.5f, .ignoretimescale = true});
}

Sequence GameMgr::PrepareGameoverAD() {
    slideIn(*gameoverPanel);
    co_return;
}

Sequence GameMgr::PrepareLastShot() {
    slideIn(*bounsshotPanel);
    co_await WaitSeconds{kBonusAnnounceSeconds};
    bounsshotPanel->setActive(false);
    // From here lateUpdate() stops the glide and addScore() pays the bonus. A goal during the
    // announcement still counts as a normal combo goal.
    bonusPreparing_ = false;
    hidefakeball = false;
    islastshot = true;
    shooterScript().showFakeBasketBall();
}

Sequence GameMgr::PrepareLevelUP() {
    slideIn(*levelupPanel);
    co_return;
}

void GameMgr::LastShotDone() {
    play(lastshotSound);
    // The level-up follows whether or not the bonus ball goes in; nothing here looks at the score.
    invoke("levelUp", 2.5f);
    invoke("resetTimescale", 0.8f);
}

void GameMgr::resetTimescale() { engine().time().setTimeScale(1); }

void GameMgr::levelUp() {
    goalholderscript->starting = false;
    engine().time().setTimeScale(1);
    CamFollow* follow = shooter->getComponent<CamFollow>();
    assert(follow && "the shooter carries the follow camera");
    // Lets go of the follow target before the next level, where switchPoint() moves and turns this
    // same object.
    follow->target.reset();
    play(levelupSound);
    startSequence(PrepareLevelUP());
}

void GameMgr::StartNextLevel() {
    engine().time().setTimeScale(1);
    istimeout = false;
    pointindex = 0;
    hidefakeball = false;
    iswitching = true;
    canswitchpoint = true;
    islastshot = false;
    settleView_ = true;
    ++currentlevel;
    // Faster, more complex patterns every two levels; taken before the level is held below.
    goalholderscript->StartMove(currentlevel > 21 ? 11 : currentlevel / 2);
    const int32_t levels = static_cast<int32_t>(targettime.size());
    // With 10 levels, index 10 goes back to 9. This must come before the tables are read below.
    if (currentlevel >= levels) currentlevel = levels - 1;  // the last level is played again
    levelupPanel->setActive(false);
    setTimeRemaining(static_cast<float>(targettime[currentlevel]));
    // The level asks for its own points on top of what was scored before it.
    targetscore[currentlevel] = saturatingAdd(targetscore[currentlevel], score);
    leveltext->setText(labelled("Level: ", currentlevel + 1));
    targettext->setText(labelled("Target: ", targetscore[currentlevel]));
    combo = 0;
    comboPanel->setActive(false);
    iscombopanelshowed = false;
}

void GameMgr::play(const Ref<AudioClip>& clip) {
    myaudio->clip = clip;
    myaudio->play();
}

Shooter& GameMgr::shooterScript() const {
    Shooter* s = shooterCam->getComponent<Shooter>();
    assert(s && "shooterCam carries the shot controller");
    return *s;
}

}  // namespace swish
