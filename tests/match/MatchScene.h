/*
 * Gives a test a complete match without loading a scene file: the constructor creates the objects
 * and connects their references before any frame runs. A test then sets state on the public
 * pointers, advances time with step() or plays a shot with throwBall(), and checks the same
 * pointers afterwards. Sounds are checked through the engine's recorded trace, which sounds()
 * filters by object. Everything hangs on the one TestEngine member, so each MatchScene is a
 * separate world.
 */
#pragma once
// A small match scene built in code, shared by the match and shooting tests: the match manager
// with its labels, panels and shooting points, the shooter rig (glide object with the follow
// camera, camera with the shot controller, resting ball), the goal holder and the two balls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "court/AutoMoveAndRotate.h"
#include "match/GameMgr.h"
#include "match/GoalArea.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "shooting/CamFollow.h"
#include "shooting/Shooter.h"
#include "support/TestEngine.h"

namespace swish::test {

// The two tables are indexed by level, so give them the same length. With the default 6 points the
// last index is 5, the place the end-of-level tests expect for the bonus shot.
struct MatchOptions {
    int points = 6;
    std::vector<int32_t> targetscore{5, 10, 15};
    std::vector<int32_t> targettime{60, 60, 60};
};

struct MatchScene {
    explicit MatchScene(MatchOptions opt = {}) {
        // Recording starts before anything else is built, because sounds() can only find what the
        // trace has captured.
        te.recordTrace();
        Engine& e = *te;
        Scene& s = e.scene();
        AudioSystem& audio = e.audio();
        // The order matters: clips are handed out by index below, from 0 for "gameover" to 4 for
        // "net". Each holds 800 zero samples, so it is silent.
        for (const char* n : {"gameover", "levelup", "bonus", "lastshot", "net"})
            clips.push_back(&audio.addClip(n, 8000, std::vector<float>(800, 0.0f)));

        SceneObject& gmObj = s.create("GameManager");
        // Added while its references are still empty; they are filled further down, before the
        // first step() can update it.
        gm = &gmObj.addComponent<GameMgr>();
        gmAudio = &gmObj.addComponent<AudioSource>();

        center = &s.create("Center");
        center->setPosition({0, 1.8f, 0});
        shooterObj = &s.create("Shooter");
        shooterObj->setPosition({0, 1.8f, -8});
        follow = &shooterObj->addComponent<CamFollow>();
        camObj = &s.create("ShooterCam", shooterObj);
        camera = &camObj->addComponent<Camera>();
        shooter = &camObj->addComponent<Shooter>();
        fake = &s.create("FakeBasketBall", camObj);
        // Parented to the camera, which is itself a child of the shooter, so the resting ball
        // travels with the glide. It sits 0.4 below the camera and 2 along the camera's own z
        // axis.
        fake->setLocalPosition({0, -0.4f, 2});
        fake->setTag("BasketBallFake");
        fake->addComponent<SphereCollider>().setRadius(0.3f);

        holderObj = &s.create("GoalHolder");
        holderObj->setPosition({0, 0, 0});
        holder = &holderObj->addComponent<AutoMoveAndRotate>();
        holder->goalhooproot = holderObj;

        for (int i = 0; i < opt.points; ++i) {
            SceneObject& p = s.create("Point" + std::to_string(i));
            // The points run in a slanted row: point 0 is at (-6, 1.8, -7) and point 5 at (4, 1.8,
            // -8.25).
            p.setPosition({-6.0f + 2.0f * float(i), 1.8f, -7.0f - 0.25f * float(i)});
            pointObjs.push_back(&p);
            // Filled in step with pointObjs, so an index such as gm->pointindex means the same
            // point in both lists.
            gm->points.emplace_back(&p);
        }

        auto label = [&](const char* name, const char* text) {
            Text& t = s.create(name).addComponent<Text>();
            t.setText(text);
            return &t;
        };
        // Panels start hidden at (960, 540, 0), the place where the slide-in tests expect them to
        // settle.
        auto panel = [&](const char* name) {
            SceneObject& p = s.create(name);
            p.setPosition({960, 540, 0});
            p.setActive(false);
            return &p;
        };
        gm->shooterCam = camObj;
        gm->centerobject = center;
        gm->shooter = shooterObj;
        gm->GoalHolder = holderObj;
        gm->gameoverSound = clips[0];
        gm->levelupSound = clips[1];
        gm->bounsSound = clips[2];
        gm->lastshotSound = clips[3];
        gm->gameoverPanel = panel("GameOverPanel");
        gm->levelupPanel = panel("LevelUpPanel");
        gm->bounsshotPanel = panel("BonusShotPanel");
        gm->comboPanel = panel("ComboPanel");
        gm->time3dtext = label("TimeText", "authored");
        gm->bestscoretext = label("BestText", "authored");
        gm->leveltext = label("LevelText", "authored");
        gm->scoretext = label("ScoreText", "Score");
        gm->targettext = label("TargetText", "authored");
        gm->comboLabel = label("ComboText", "combo");
        comboTimer = &s.create("ComboTimer").addComponent<Image>();
        gm->comboProcess = comboTimer;
        gm->targetscore = opt.targetscore;
        gm->targettime = opt.targettime;

        SceneObject& goalObj = s.create("GoalArea");
        goal = &goalObj.addComponent<GoalArea>();
        goalAudio = &goalObj.addComponent<AudioSource>();
        star = &s.create("Star").addComponent<ParticleSystem>();
        bigStar = &s.create("BigStar").addComponent<ParticleSystem>();
        goal->psStar = star;
        goal->psBigStar = bigStar;
        goal->hitnetSound = clips[4];

        // Returns a builder that makes a new ball in the engine it is given. It captures the tag
        // as a pointer, not a copy, so the text must outlive the template; the string literals
        // used below do.
        auto ballBuilder = [](const char* tag) {
            return [tag](Engine& en) -> SceneObject& {
                SceneObject& b = en.scene().create(tag);
                // balls() finds thrown balls by this tag, which is what tells an ordinary ball
                // from a fire ball.
                b.setTag(tag);
                b.addComponent<SphereCollider>().setRadius(0.3f);
                b.addComponent<RigidBody>().setMass(0.6f);
                return b;
            };
        };
        shooter->FakeBasketBall = fake;
        shooter->cameraForShooter = camera;
        shooter->ballTemplate = &s.addAsset<Template>("ball", ballBuilder("BasketBall"));
        shooter->fireballTemplate = &s.addAsset<Template>("fireball", ballBuilder("BasketBallFire"));
        shooter->shotPoint = camObj;
        shooter->root = shooterObj;
    }

    // Durations in tests are frame counts at this default dt: 150 frames make 2.5 seconds before
    // any time scale.
    void step(int frames = 1, float dt = 1.0f / 60) { te.step(frames, dt); }

    Vec2 ballOnScreen() const {
        // Projected afresh on each call, since the camera and the ball move with the shooter; the
        // depth is dropped.
        const Vec3 s = camera->worldToScreenPoint(fake->position());
        return {s.x, s.y};
    }
    Vec2 screenCentre() { return te->screenSize() * 0.5f; }
    // Press on the resting ball, move in the next frame (the hold starts there) and release
    // at `release` `holdFrames` frames later; returns after the release frame.
    void throwBall(int holdFrames, Vec2 release, float dt = 1.0f / 60) {
        // Taken before the press, so the pointer lands where the ball is now.
        const Vec2 p = ballOnScreen();
        te->input().pointerDown(p);
        step(1, dt);
        te->input().pointerMove(p + Vec2{0, 40});
        step(1, dt);
        // holdFrames must be at least 1. With 6, five more frames run here and the release falls
        // in the sixth after the move, so the whole call takes 8 frames.
        step(holdFrames - 1, dt);
        te->input().pointerUp(release);
        // The release is handled in this frame, so tests can look for the new ball as soon as the
        // call returns.
        step(1, dt);
    }
    // Balls spawned so far with this tag.
    std::vector<SceneObject*> balls(const char* tag) {
        std::vector<SceneObject*> out;
        // Skips objects already marked destroyed. The pointers returned are borrowed from the
        // scene and should not be kept after a ball is gone.
        for (const auto& o : te->scene().objects())
            if (o->tag() == tag && !o->destroyed()) out.push_back(o.get());
        return out;
    }

    // Names of the clips the match manager's source started, in order.
    std::vector<std::string> sounds(const char* obj = "GameManager") const {
        std::vector<std::string> out;
        // Missing keys read as an empty string, so events of other kinds are passed over instead
        // of failing.
        for (const auto& ev : te.events)
            if (ev.value("ev", "") == "sound" && ev.value("obj", "") == obj) out.push_back(ev.value("clip", ""));
        return out;
    }
    std::string lastSound(const char* obj = "GameManager") const {
        auto s = sounds(obj);
        // With no sound recorded this gives an empty string, as back() on an empty list is
        // undefined.
        return s.empty() ? std::string() : s.back();
    }
    Engine& engine() { return *te; }
    float timeScale() { return te->time().timeScale(); }

    // Declared first, so it is built before the pointers below and destroyed after them. They own
    // nothing: the objects belong to the engine.
    TestEngine te;
    std::vector<AudioClip*> clips;
    GameMgr* gm = nullptr;
    AudioSource* gmAudio = nullptr;
    SceneObject* center = nullptr;
    SceneObject* shooterObj = nullptr;
    CamFollow* follow = nullptr;
    SceneObject* camObj = nullptr;
    Camera* camera = nullptr;
    Shooter* shooter = nullptr;
    SceneObject* fake = nullptr;
    SceneObject* holderObj = nullptr;
    AutoMoveAndRotate* holder = nullptr;
    std::vector<SceneObject*> pointObjs;
    Image* comboTimer = nullptr;
    GoalArea* goal = nullptr;
    AudioSource* goalAudio = nullptr;
    ParticleSystem* star = nullptr;
    ParticleSystem* bigStar = nullptr;
};

}  // namespace swish::test
