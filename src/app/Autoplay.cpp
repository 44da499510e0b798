#include "app/Autoplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/ShotPlanner.h"
#include "app/WorkerPool.h"
#include "court/AutoMoveAndRotate.h"
#include "court/GoalHoop.h"
#include "court/SetmaxVelocity.h"
#include "match/GameMgr.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiSystem.h"
#include "shooting/Shooter.h"

namespace swish {
namespace {

// Forward model of the goal holder's motion, so the player can lead a moving ring.
struct HolderModel {
    Vec3 pos;
    Quat rot;
    AutoMoveAndRotate::Vector3andSpace move, turn;
    float padding, rule, ruleLevel;
    bool running;
    // A step's turn changes only when the motion flips: made again only then.
    struct {
        Vec3 euler;
        Quat rotation;
    } turnStep{{NAN, NAN, NAN}, Quat::identity()};

    explicit HolderModel(const AutoMoveAndRotate& a)
        : pos(a.object().position()),
          rot(a.object().rotation()),
          move(a.moveUnitsPerSecond),
          turn(a.rotateDegreesPerSecond),
          padding(a.timePadding),
          rule(a.timerule),
          ruleLevel(a.timerulelevel),
          running(a.starting) {}

    // What the holder's translate and rotate do to a root object.
    void translate(Vec3 delta, Space space) { pos += space == Space::Self ? rot * delta : delta; }
    void rotate(Vec3 eulerDeg, Space space) {
        if (!(turnStep.euler == eulerDeg)) turnStep = {eulerDeg, Quat::euler(eulerDeg)};
        const Quat r = turnStep.rotation;
        rot = (space == Space::Self ? rot * r : r * rot).normalized();
    }
    void step(float dt) {
        if (running) AutoMoveAndRotate::advance(*this, move, turn, padding, rule, ruleLevel, dt, dt);
    }
};

// Scene::find by name, remembered: a found object is kept while it lives under that name and
// is not being destroyed; a miss is kept until an object is created.
class NameCache {
public:
    SceneObject* find(Scene& scene, const char* name) {
        Entry* e = entry(name);
        if (SceneObject* o = e->object.get(); o && !o->destroyed() && std::string_view(o->name()) == e->name) return o;
        const Stamp now = stamp(scene);
        if (e->known && !e->object && e->missStamp == now) return nullptr;
        SceneObject* o = scene.find(name);
        e->object = o;
        e->known = true;
        e->missStamp = now;
        return o;
    }

private:
    // Objects are only ever appended, each with a new id: any creation changes the last one.
    struct Stamp {
        size_t count = 0;
        int32_t lastId = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stamp(Scene& scene) {
        const auto& objects = scene.objects();
        return {objects.size(), objects.empty() ? 0 : objects.back()->instanceId()};
    }
    struct Entry {
        std::string_view name;
        Ref<SceneObject> object;
        bool known;
        Stamp missStamp;
    };
    // Callers pass the same literals: their addresses are tried before their letters.
    Entry* entry(const char* name) {
        for (Entry& x : entries_)
            if (x.name.data() == name) return &x;
        for (Entry& x : entries_)
            if (x.name == name) return &x;
        return &entries_.emplace_back(Entry{name, {}, false, {}});
    }

    std::vector<Entry> entries_;
};

class Autoplay final : public FrameDriver {
public:
    // The pool starts here, and runs once, rather than in the first planning frame.
    Autoplay(float skill, uint64_t seed)
        : skill_(std::fmin(std::fmax(skill, 0.0f), 1.0f)),
          rng_(seed ^ 0xA5A5),
          pool_(WorkerPool::sizeForMachine(4)) {
        pool_.map<int>(64, [](size_t i) { return int(i); });
    }

    void beforeFrame(Engine& e) override {
        ++frame_;
        Scene& s = e.scene();
        if (s.name() != sceneName_) {  // a new scene: forget everything
            sceneName_ = s.name();
            reset();
        }
        if (pressButtons(e)) return;
        shoot(e);
    }

private:
    enum class Step { Wait, Pressed, Moved, Held };

    void reset() {
        step_ = Step::Wait;
        waitFrames_ = 0;
        panelSince_ = -1;
        lastShooterPos_ = {};
        lastRelease_ = -100;
    }

    // Clicks like a person: a press and a release at the control's centre.
    static bool click(Engine& e, const char* name) {
        Vec2 p;
        if (!e.ui().screenCenterOf(name, p)) return false;
        e.input().pointerDown(p);
        e.input().pointerUp(p);
        return true;
    }

    bool active(Engine& e, const char* name) {
        SceneObject* o = names_.find(e.scene(), name);
        return o && o->activeInHierarchy();
    }

    // Menus and panels. Returns true when this frame is spent on a button.
    bool pressButtons(Engine& e) {
        const char* button = nullptr;
        if (active(e, "PlayButton")) button = "PlayButton";
        else if (active(e, "OptionsPanel")) button = "CloseButton";
        else if (active(e, "LevelUpPanel")) button = "NextButton";
        else if (active(e, "GameOverPanel")) button = "RetryButton";
        if (!button) {
            panelSince_ = -1;
            return false;
        }
        // Give the panel time to slide in, as a person would wait to read it.
        if (panelSince_ < 0) panelSince_ = e.time().realtimeSinceStartup();
        if (e.time().realtimeSinceStartup() - panelSince_ < 2.0f) return true;
        if (click(e, button)) panelSince_ = e.time().realtimeSinceStartup() + 1.0f;  // no double press
        step_ = Step::Wait;
        return true;
    }

    void shoot(Engine& e) {
        SceneObject* cam = names_.find(e.scene(), "ShooterCam");
        Shooter* shooter = cam ? shooterOn(*cam) : nullptr;
        if (!shooter || !shooter->FakeBasketBall || !shooter->cameraForShooter) return;
        SceneObject& fake = *shooter->FakeBasketBall;
        Camera& camera = *shooter->cameraForShooter;
        Input& in = e.input();

        // The shooter glides after a goal; wait until the view has settled.
        const Vec3 here = cam->position();
        const float moved = (here - lastShooterPos_).length();
        lastShooterPos_ = here;

        switch (step_) {
            case Step::Wait: {
                // Like a person, watch the last ball come down first: a goal moves the shooter.
                const bool watched = e.time().time() - lastRelease_ >= 1.8f;
                const bool ready = shooter->state() == ShotState::Ready && fake.activeInHierarchy() &&
                                   e.time().timeScale() > 0 && watched;
                waitFrames_ = (ready && moved < 2e-3f) ? waitFrames_ + 1 : 0;
                if (waitFrames_ < 12) return;
                const Vec3 sp = camera.worldToScreenPoint(fake.position());
                pressAt_ = {sp.x, sp.y};
                in.pointerDown(pressAt_);
                step_ = Step::Pressed;
                return;
            }
            case Step::Pressed:
                // The first movement starts the hold time.
                in.pointerMove({pressAt_.x, pressAt_.y + 6});
                step_ = Step::Moved;
                return;
            case Step::Moved: {
                if (shooter->state() != ShotState::DirectionAndPower) {  // the press missed the ball
                    in.pointerUp(pressAt_);
                    step_ = Step::Wait;
                    return;
                }
                // One frame of the hold has passed; choose the speed (the hold) and the aim.
                const float dt = std::fmax(e.time().deltaTime(), 1e-4f);
                plan_ = plan(e, *shooter, camera, fake, dt);
                holdFrames_ = 1;
                in.pointerMove({pressAt_.x, pressAt_.y + 20});
                step_ = Step::Held;
                return;
            }
            case Step::Held: {
                if (++holdFrames_ < plan_.frames) {
                    in.pointerMove({pressAt_.x, pressAt_.y + 20.0f + 8.0f * holdFrames_});
                    return;
                }
                // Aim again now, for the ring as it is at the release.
                Vec2 p{plan_.x, plan_.y};
                const AimProblem problem = setUp(e, *shooter, camera, fake);
                if (auto r = aimAt(problem, plan_.speed, plan_.x, plan_.y)) p = {r->x, r->y};
                // Below full skill the release point wanders, more the lower the skill.
                const float spread = (1.0f - skill_) * 0.14f * e.screenSize().y;
                p.x += gaussian() * spread;
                p.y += gaussian() * spread;
                in.pointerMove(p);
                in.pointerUp(p);
                lastRelease_ = e.time().time();
                step_ = Step::Wait;
                waitFrames_ = 0;
                return;
            }
        }
    }

    // The camera's shooter, kept while it lives: components are only ever appended to an
    // object, so the first live one stays the first until it is destroyed.
    Shooter* shooterOn(SceneObject& cam) {
        if (Shooter* s = shooter_.get(); s && !s->destroyed() && &s->object() == &cam) return s;
        Shooter* s = cam.getComponent<Shooter>();
        shooter_ = s;
        return s;
    }

    struct Plan {
        int frames = 2;  // frames from the first movement to the release
        float speed = 12;
        float x = 0, y = 0;
    };

    // What every aim of this frame shares: the ball, the camera and the ring's path.
    AimProblem setUp(Engine& e, Shooter& shooter, Camera& camera, SceneObject& fake) {
        AimProblem p;
        learnBall(e);
        p.ball = ball_;
        p.ball.gravity = e.physics().gravity();
        p.spawn = fake.position();
        p.shotPoint = shooter.shotPoint ? shooter.shotPoint->position() : p.spawn;
        p.view.position = camera.object().position();
        p.view.rotation = camera.object().rotation();
        // The angle drawn on this screen, which a narrow screen opens up.
        p.view.tanHalfFov = camera.tanHalfVerticalFieldOfView();
        p.view.screen = e.screenSize();
        p.view.depth = 12;
        p.ring.samples = predictRing(e);
        return p;
    }

    // How near the ring's centre an aim must bring the ball to count.
    static constexpr float kTolerance = 0.05f;

    static std::optional<AimResult> aimAt(const AimProblem& p, float speed, float gx, float gy) {
        auto r = solveAim(p, speed, gx, gy);
        if (!r || r->miss > kTolerance) return std::nullopt;
        return r;
    }

    // Tries the holds a person could make and keeps the one whose ball drops most steeply
    // through the ring: a steep ball has the most room between the rim's sides. The aims are
    // independent and go to the worker pool; the choice runs over them in a fixed order.
    Plan plan(Engine& e, Shooter& shooter, Camera& camera, SceneObject& fake, float dt) {
        const Vec2 screen = e.screenSize();
        const AimProblem problem = setUp(e, shooter, camera, fake);
        const Vec3 ringScreen = camera.worldToScreenPoint(problem.ring.samples.front());
        constexpr int kFirst = 2, kLast = 24;
        constexpr std::array<float, 3> kGuessY{0.55f, 0.75f, 0.9f};
        constexpr size_t kAims = size_t(kLast - kFirst + 1) * kGuessY.size();
        std::array<float, kAims> speeds;
        for (size_t i = 0; i < kAims; ++i)
            speeds[i] = shotSpeedForHold(static_cast<float>(kFirst + int(i / kGuessY.size())) * dt);
        // Short holds all give the top speed: an aim already made for the same speed and guess
        // is the same aim, made once.
        std::array<size_t, kAims> sameAs;
        std::vector<size_t> distinct;
        for (size_t i = 0; i < kAims; ++i) {
            sameAs[i] = i;
            for (size_t j = i % kGuessY.size(); j < i; j += kGuessY.size())
                if (speeds[j] == speeds[i]) {
                    sameAs[i] = sameAs[j];
                    break;
                }
            if (sameAs[i] == i) distinct.push_back(i);
        }
        // Most slow holds cannot reach the ring at all, and a search at their speed would only
        // wander to its last iteration and be refused: each speed is asked once whether it can.
        std::array<bool, kAims> hopeless{};
        const RingReach reach(problem);
        for (size_t i : distinct) {
            const size_t guess = i % kGuessY.size();  // the guesses of one hold share its speed
            hopeless[i] = guess == 0 ? reach.outOfReach(speeds[i], kTolerance) : hopeless[i - guess];
        }
        // The searches left go in groups, a group's searches flying their launches side by
        // side; more than one group goes to the pool. The task owns copies of what it reads: a late worker may
        // outlive this call.
        std::vector<size_t> todo;
        for (size_t i : distinct)
            if (!hopeless[i]) todo.push_back(i);
        const float gx = ringScreen.x, height = screen.y;
        auto starts = std::make_shared<std::vector<AimStart>>();
        for (size_t i : todo) starts->push_back({speeds[i], gx, kGuessY[i % kGuessY.size()] * height});
        constexpr size_t kGroup = 24;
        const size_t groups = (todo.size() + kGroup - 1) / kGroup;
        const auto shared = std::make_shared<const AimProblem>(problem);
        auto group = [shared, starts](size_t g) {
            const auto first = starts->begin() + std::ptrdiff_t(g * kGroup);
            const auto last = starts->begin() + std::ptrdiff_t(std::min(starts->size(), (g + 1) * kGroup));
            auto found = solveAims(*shared, std::vector<AimStart>(first, last));
            for (auto& r : found)
                if (r && r->miss > kTolerance) r.reset();
            return found;
        };
        // One group is the caller's: waking the workers for it costs more than it saves.
        std::vector<std::vector<std::optional<AimResult>>> made;
        if (groups == 1) made.push_back(group(0));
        else made = pool_.map<std::vector<std::optional<AimResult>>>(groups, group);
        std::array<std::optional<AimResult>, kAims> results;
        for (size_t k = 0; k < todo.size(); ++k) results[todo[k]] = made[k / kGroup][k % kGroup];
        for (size_t i = 0; i < kAims; ++i) results[i] = results[sameAs[i]];
        Plan best;
        float bestEntry = -1;
        for (size_t i = 0; i < kAims; ++i) {
            const auto& r = results[i];
            if (!r || r->x < 0.03f * screen.x || r->x > 0.97f * screen.x || r->y < 0.03f * screen.y ||
                r->y > 0.97f * screen.y)
                continue;
            if (r->entryDeg > bestEntry) {
                bestEntry = r->entryDeg;
                best = {kFirst + int(i / kGuessY.size()), speeds[i], r->x, r->y};
            }
        }
        if (bestEntry < 0) best = {2, 12, ringScreen.x, ringScreen.y};
        return best;
    }
    // The ring's centre over the next seconds, sampled at the physics step.
    std::vector<Vec3> predictRing(Engine& e) {
        std::vector<Vec3> out;
        SceneObject* hoop = names_.find(e.scene(), "Hoop");
        SceneObject* holderObj = names_.find(e.scene(), "GoalHolder");
        const Vec3 ring0 = hoop ? hoop->transformPoint(GoalHoop::kRingCentre) : Vec3{};
        AutoMoveAndRotate* mover = holderObj ? holderObj->getComponent<AutoMoveAndRotate>() : nullptr;
        if (!mover) {
            out.assign(2, ring0);
            return out;
        }
        HolderModel m(*mover);
        const Vec3 pos0 = m.pos;
        const Quat inv0 = m.rot.inverse();
        const Vec3 arm = inv0 * (ring0 - pos0);
        out.reserve(201);
        for (int i = 0; i <= 200; ++i) {
            out.push_back(m.pos + m.rot * arm);
            m.step(0.02f);
        }
        return out;
    }

    // Reads the brake and mass off a live ball once one has been thrown.
    void learnBall(Engine& e) {
        for (auto& o : e.scene().objects()) {
            // Compared as views, so the lengths settle nearly every object's tag.
            if (!o->compareTag("BasketBall") && !o->compareTag("BasketBallFire")) continue;
            RigidBody* body = o->getComponent<RigidBody>();
            SetmaxVelocity* brake = o->getComponent<SetmaxVelocity>();
            if (body && brake) {
                ball_.mass = body->mass();
                ball_.maxVelocity = brake->maxVelocity;
                return;
            }
        }
    }

    float gaussian() {
        // Box-Muller on the player's own random source (the game's stays untouched).
        float u1 = std::fmax(rng_.value(), 1e-6f), u2 = rng_.value();
        return std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831853f * u2);
    }

    float skill_;
    Random rng_;
    BallModel ball_;
    std::string sceneName_;
    Step step_ = Step::Wait;
    int waitFrames_ = 0;
    float panelSince_ = -1;
    Vec2 pressAt_{};
    Plan plan_;
    int holdFrames_ = 0;
    float lastRelease_ = -100;
    Vec3 lastShooterPos_{};
    NameCache names_;
    Ref<Shooter> shooter_;
    WorkerPool pool_;
    int64_t frame_ = 0;
};

}  // namespace

std::unique_ptr<FrameDriver> makeAutoplay(float skill, uint64_t seed) {
    return std::make_unique<Autoplay>(skill, seed);
}

}  // namespace swish
