// The front end's feedback components in the real match scene: the "+N" pop-up, the progress
// bar, the camera punch, the goal's pitch, the music's duck, the options dim, the Menu button,
// and the size of every control on a phone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "court/GoalHoop.h"
#include "game/CameraPunch.h"
#include "game/ComboPitch.h"
#include "game/ScorePopup.h"
#include "game/ScoreProgress.h"
#include "game/Sounds.h"
#include "match/GameMgr.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/camera/Camera.h"
#include "platform/physics/Collision.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "support/TestEngine.h"

namespace swish {
namespace {

EngineConfig onScreen(Vec2 screen) {
    EngineConfig c = test::TestEngine::quietConfig();
    c.screenSize = screen;
    return c;
}

struct Match {
    explicit Match(const char* scene = "game", Vec2 screen = {1280, 720}) : te(onScreen(screen)) {
        EXPECT_EQ(te.loadShipped(scene), "");
        te.step(2);
        if (SceneObject* m = te->scene().find("GameManager")) gm = m->getComponent<GameMgr>();
    }
    template <class T>
    T* on(const char* name) {
        SceneObject* o = te->scene().find(name);
        return o ? o->getComponent<T>() : nullptr;
    }
    // A goal as the trigger reports it, during a physics step, then the rest of that frame.
    void goal() {
        gm->addScore();
        te.step();
    }
    test::TestEngine te;
    GameMgr* gm = nullptr;
};

TEST(Feedback, EachGoalPopsItsPointsRaisesThePitchPunchesCombosAndDucksTheMusic) {
    Match m;
    ASSERT_NE(m.gm, nullptr);
    auto* popup = m.on<ScorePopup>("ScorePopup");
    auto* label = m.on<Text>("ScorePopup");
    auto* fade = m.on<CanvasGroup>("ScorePopup");
    auto* cam = m.on<Camera>("ShooterCam");
    auto* goalAudio = m.on<AudioSource>("GoalArea");
    auto* pitch = m.on<ComboPitch>("GoalArea");
    SceneObject* music = m.te->scene().find("Music");
    ASSERT_TRUE(popup && label && fade && cam && goalAudio && pitch && music);
    AudioMixer* mixer = music->getComponent<AudioSource>()->mixer.get();
    ASSERT_NE(mixer, nullptr);
    const float fov = cam->fieldOfView;
    EXPECT_EQ(fade->alpha, 0) << "nothing shows before the first goal";
    EXPECT_EQ(goalAudio->pitch, 1);

    struct Goal {
        const char* popup;
        bool punch;
        float pitchAfter;  // for the goal that would come next
    };
    const Goal streak[] = {{"+1", false, std::exp2(1 / 12.0f)}, {"+2", true, std::exp2(2 / 12.0f)},
                           {"+3", true, std::exp2(3 / 12.0f)}};
    for (const Goal& g : streak) {
        m.goal();
        SCOPED_TRACE(g.popup);
        EXPECT_EQ(label->text(), g.popup);
        EXPECT_EQ(fade->alpha, 1);
        EXPECT_LT(mixer->duckGain("Music"), 0.25f);
        EXPECT_EQ(mixer->duckGain("Sound"), 1);
        if (g.punch) { EXPECT_LT(cam->fieldOfView, fov - 1.2f); }
        else EXPECT_EQ(cam->fieldOfView, fov);
        EXPECT_NEAR(goalAudio->pitch, g.pitchAfter, 1e-5f);
        m.te.run(0.5f);
    }
    // Once the streak's window has closed, it all settles back.
    m.te.run(4);
    EXPECT_EQ(fade->alpha, 0);
    EXPECT_EQ(cam->fieldOfView, fov);
    EXPECT_EQ(mixer->duckGain("Music"), 1);
    EXPECT_EQ(goalAudio->pitch, 1);

    // The bonus shot's goal pays 10 and is no part of a streak.
    m.gm->islastshot = true;
    m.te.step();
    EXPECT_EQ(goalAudio->pitch, 1);
    m.goal();
    EXPECT_EQ(label->text(), "+10");
    EXPECT_EQ(cam->fieldOfView, fov);
}

// The "+N" starts above the ring as the camera sees it and rises from there: no frame of its
// life puts it over the rim's bars, and it stays over the ring, on a landscape and a portrait
// screen.
TEST(Feedback, ThePointsPopUpClearAboveTheRing) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{720, 1280}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        Match m("game", screen);
        ASSERT_NE(m.gm, nullptr);
        auto* popup = m.on<ScorePopup>("ScorePopup");
        auto* fade = m.on<CanvasGroup>("ScorePopup");
        auto* rt = m.on<RectTransform>("ScorePopup");
        Camera* cam = m.on<Camera>("ShooterCam");
        ASSERT_TRUE(popup && fade && rt && cam);
        std::vector<const SceneObject*> rim;
        for (const auto& o : m.te->scene().objects())
            if (o->name().rfind("HoopRim", 0) == 0) rim.push_back(o.get());
        ASSERT_EQ(rim.size(), 24u);
        m.goal();
        int frames = 0;
        while (popup->age() >= 0 && fade->alpha > 0.05f) {
            float top = -1e9f, left = 1e9f, right = -1e9f;
            for (const SceneObject* bar : rim) {
                const Vec3 s = cam->worldToScreenPoint(bar->position() + Vec3{0, 0.05f, 0});
                top = std::max(top, s.y);
                left = std::min(left, s.x);
                right = std::max(right, s.x);
            }
            const Rect r = rt->screenRect();
            EXPECT_GT(r.y, top) << "frame " << frames << ": the pop-up's foot is over the rim";
            EXPECT_GT(r.center().x, left) << frames;
            EXPECT_LT(r.center().x, right) << frames;
            EXPECT_LT(r.y + r.height, screen.y) << frames;
            m.te.step();
            ++frames;
        }
        EXPECT_GT(frames, 20);
    }
}

// A hard clang on the rim kicks the camera a little and wobbles the drawn rim; a soft touch
// does neither.
TEST(Feedback, AHardRimHitPunchesTheCameraAndWobblesTheRim) {
    for (float speed : {2.0f, 7.0f}) {
        SCOPED_TRACE(speed);
        Match m;
        auto* hoop = m.on<GoalHoop>("Hoop");
        auto* cam = m.on<Camera>("ShooterCam");
        SceneObject* bar = m.te->scene().find("HoopRim12");  // the front, furthest from the board
        ASSERT_TRUE(hoop && cam && bar);
        const float fov = cam->fieldOfView;
        const Vec3 rest = bar->position();
        SceneObject& ball = m.te->scene().create("Ball");
        ball.setTag("BasketBall");
        Collision c;
        c.other = &ball;
        c.point = bar->position();
        c.relativeVelocity = {0, -speed, 0};
        hoop->onCollisionEnter(c);
        float narrowest = fov, moved = 0;
        for (int i = 0; i < 12; ++i) {
            m.te.step();
            narrowest = std::min(narrowest, cam->fieldOfView);
            moved = std::max(moved, (bar->position() - rest).length());
        }
        if (speed > hoop->hardHitSpeed) {
            EXPECT_LT(narrowest, fov - 0.4f);
            EXPECT_GT(narrowest, fov - 1.2f) << "smaller than a combo's punch";
            EXPECT_GT(moved, 0.02f);
        } else {
            EXPECT_EQ(narrowest, fov);
            EXPECT_EQ(moved, 0);
        }
        m.te.run(1);
        EXPECT_EQ(cam->fieldOfView, fov);
    }
}

TEST(Feedback, ProgressCountsTheLevelsOwnPointsTowardsItsTarget) {
    Match m;
    ASSERT_NE(m.gm, nullptr);
    auto* bar = m.on<ScoreProgress>("ProgressTrack");
    auto* fill = m.on<Image>("ProgressFill");
    ASSERT_TRUE(bar && fill);
    const int32_t target = m.gm->targetscore[0];
    EXPECT_EQ(fill->fillAmount(), 0);
    for (int i = 0; i < 3; ++i) m.goal();  // 1 + 2 + 3
    EXPECT_NEAR(bar->progress(), 6.0f / float(target), 1e-6f);
    EXPECT_LT(fill->fillAmount(), bar->progress()) << "the bar eases, it does not jump";
    m.te.run(3);
    EXPECT_NEAR(fill->fillAmount(), 6.0f / float(target), 1e-3f);
    for (int i = 0; i < 4; ++i) m.goal();  // past the target: the bar stops full
    m.te.run(3);
    EXPECT_EQ(fill->fillAmount(), 1);

    // The next level asks for its own points: the bar starts empty again.
    m.gm->StartNextLevel();
    m.te.run(3);
    EXPECT_EQ(bar->progress(), 0);
    EXPECT_NEAR(fill->fillAmount(), 0, 1e-3f);
    m.goal();
    EXPECT_NEAR(bar->progress(), 1.0f / float(m.gm->targetscore[1] - m.gm->score + 1), 1e-6f);
}

// The dim is drawn in full in the frame the panel opens, while the panel itself is still at a
// hundredth of its size, and it takes the presses that miss the panel only while shown.
TEST(Feedback, OptionsDimCoversTheScreenInThePanelsFirstFrame) {
    for (const char* scene : {"game", "menu"}) {
        Match m(scene);
        auto* shade = m.on<Image>("OptionsShade");
        SceneObject* panel = m.te->scene().find("OptionsPanel");
        ASSERT_TRUE(shade && panel) << scene;
        EXPECT_EQ(shade->color.a, 0) << scene;
        EXPECT_FALSE(shade->raycastTarget) << scene;
        float drawnAlpha = -1, panelScale = -1;
        m.te->setDrawHook([&] {
            drawnAlpha = shade->color.a;
            panelScale = panel->localScale().x;
        });
        m.te->input().queueKey(Key::Escape);
        m.te.step();
        EXPECT_GT(drawnAlpha, 0.6f) << scene;
        EXPECT_LT(panelScale, 0.2f) << scene;
        EXPECT_TRUE(shade->raycastTarget) << scene;
        const Rect r = shade->object().getComponent<RectTransform>()->screenRect();
        EXPECT_TRUE(r.contains({0, 0}) && r.contains({1280, 720})) << scene;
        m.on<Button>("CloseButton")->click();
        m.te.step();
        EXPECT_EQ(shade->color.a, 0) << scene;
    }
}

TEST(Feedback, MenuButtonsFadeBackToTheMenu) {
    for (const char* button : {"GameOverMenuButton", "LevelUpMenuButton"}) {
        Match m;
        auto* b = m.on<Button>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
        m.te.step();
        EXPECT_TRUE(m.te->ui().fading()) << button;
        EXPECT_EQ(m.te->scene().name(), "game") << "the menu waits for the screen to be covered";
        m.te.run(1.1f);
        EXPECT_EQ(m.te->scene().name(), "menu") << button;
    }
}

// Every control of both scenes, panels included, is at least 48 dp on its shorter side (a
// screen's shorter side being 360 dp) and keeps clear of the screen's edges, on a landscape and
// a portrait phone.
TEST(Feedback, EveryControlIsAtLeast48DpAndOnScreenInBothOrientations) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{720, 1280}}) {
        for (const char* scene : {"game", "menu"}) {
            Match m(scene, screen);
            const float dp = std::min(screen.x, screen.y) / 360;
            int controls = 0;
            for (const auto& o : m.te->scene().objects()) {
                if (!o->getComponent<Button>() && !o->getComponent<Slider>()) continue;
                ++controls;
                const Rect r = o->getComponent<RectTransform>()->screenRect();
                const std::string what = std::string(scene) + " " + o->name() + " at " +
                                         std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
                EXPECT_GE(std::min(r.width, r.height), 48 * dp - 0.5f) << what;
                EXPECT_GE(r.x, 16 * dp) << what;
                EXPECT_GE(r.y, 16 * dp) << what;
                EXPECT_LE(r.x + r.width, screen.x - 16 * dp) << what;
                EXPECT_LE(r.y + r.height, screen.y - 16 * dp) << what;
            }
            EXPECT_GE(controls, 3) << scene;
        }
    }
}

// The menu's hoop (backboard corners, rim and net) is in view and under none of the menu's
// words and buttons, on a landscape and a portrait screen.
TEST(Feedback, MenuKeepsTheHoopInViewAndClearOfTheTitleAndButtons) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{720, 1280}}) {
        Match m("menu", screen);
        Camera* cam = m.on<Camera>("MenuCamera");
        ASSERT_NE(cam, nullptr);
        std::vector<Vec3> hoop;
        for (const auto& o : m.te->scene().objects()) {
            const std::string& n = o->name();
            if (n == "MenuBackboard") {
                for (float x : {-0.5f, 0.5f})
                    for (float y : {-0.5f, 0.5f}) hoop.push_back(o->transformPoint({x, y, -0.5f}));
            } else if (n.rfind("MenuRim", 0) == 0) {
                hoop.push_back(o->position());
            } else if (n == "MenuNet") {
                // The net hangs from the rim in its own unit frame: its foot is a ring of
                // radius 0.3 one unit down.
                for (int i = 0; i < 12; ++i) {
                    const float a = 2 * 3.14159265f * float(i) / 12;
                    hoop.push_back(o->transformPoint({0.3f * std::sin(a), -1, 0.3f * std::cos(a)}));
                }
            }
        }
        ASSERT_GT(hoop.size(), 30u);
        for (const char* name : {"Title", "Tagline", "PlayButton", "BestCaption", "BestValue", "OptionsButton"}) {
            const Rect r = m.te->scene().find(name)->getComponent<RectTransform>()->screenRect();
            for (Vec3 p : hoop) {
                const Vec3 s = cam->worldToScreenPoint(p);
                ASSERT_TRUE(s.z > 0 && s.x > 0 && s.y > 0 && s.x < screen.x && s.y < screen.y)
                    << "hoop out of view at " << screen.x << "x" << screen.y;
                EXPECT_FALSE(r.contains({s.x, s.y})) << name << " covers the hoop at " << screen.x << "x" << screen.y;
            }
        }
    }
}

// Play, Retry and Menu keep the music going: the output hears it start once, never stopped,
// and its clock runs on through every load.
TEST(Feedback, TheMusicPlaysOnThroughPlayRetryAndMenu) {
    test::TestEngine te(onScreen({1280, 720}));
    auto rec = std::make_unique<RecordingAudioOutput>();
    RecordingAudioOutput* out = rec.get();
    addGameSounds(te->audio());
    te->audio().setOutput(std::move(rec));
    te->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
    ASSERT_TRUE(te->scenes().loadNow("menu")) << te->scenes().error();
    auto clock = [&] { return te->scene().find("Music")->getComponent<AudioSource>()->playbackTime(); };
    te.run(1);
    float last = clock();
    struct Step {
        const char* button;
        const char* scene;
    };
    for (const Step& s : {Step{"PlayButton", "game"}, Step{"RetryButton", "game"}, Step{"GameOverMenuButton", "menu"}}) {
        SCOPED_TRACE(s.button);
        te->scene().find(s.button)->getComponent<Button>()->click();
        te.run(1.5f);
        EXPECT_EQ(te->scene().name(), s.scene);
        EXPECT_GT(clock(), last + 1.0f) << "the music started over";
        last = clock();
    }
    int starts = 0, stops = 0;
    for (const auto& e : out->events()) {
        starts += e.kind == RecordingAudioOutput::Event::Kind::Start && e.clip == "music";
        stops += e.kind == RecordingAudioOutput::Event::Kind::Stop;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 0);
}

// The menu's bobbing ball stays whole on screen, clear of the edges, the words and buttons,
// and the hoop's board, all through its bob, on a landscape and a portrait screen.
TEST(Feedback, MenuBallStaysWholeInViewInBothOrientations) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{720, 1280}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        Match m("menu", screen);
        Camera* cam = m.on<Camera>("MenuCamera");
        SceneObject* ball = m.te->scene().find("MenuBall");
        SceneObject* board = m.te->scene().find("MenuBackboard");
        ASSERT_TRUE(cam && ball && board);
        const float dp = std::min(screen.x, screen.y) / 360;
        float boardLeft = 1e9f, boardRight = -1e9f, boardBottom = 1e9f, boardTop = -1e9f;
        for (float x : {-0.5f, 0.5f})
            for (float y : {-0.5f, 0.5f}) {
                const Vec3 s = cam->worldToScreenPoint(board->transformPoint({x, y, -0.5f}));
                boardLeft = std::min(boardLeft, s.x);
                boardRight = std::max(boardRight, s.x);
                boardBottom = std::min(boardBottom, s.y);
                boardTop = std::max(boardTop, s.y);
            }
        for (int i = 0; i < 90; ++i) {  // a few bobs
            m.te.step(2);
            const Vec3 c = cam->worldToScreenPoint(ball->position());
            const float r = cam->worldToScreenPoint(ball->position() + cam->object().up() * (0.5f * ball->lossyScale().y)).y - c.y;
            ASSERT_GT(c.z, 0);
            ASSERT_GT(r, 10);
            EXPECT_GE(c.x - r, 16 * dp) << "cut by the left edge";
            EXPECT_LE(c.x + r, screen.x - 16 * dp) << "cut by the right edge";
            EXPECT_GE(c.y - r, 0);
            EXPECT_LE(c.y + r, screen.y);
            EXPECT_TRUE(c.x + r < boardLeft || c.x - r > boardRight || c.y + r < boardBottom || c.y - r > boardTop)
                << "over the board";
            for (const char* name : {"Title", "Tagline", "PlayButton", "BestCaption", "BestValue", "OptionsButton"}) {
                const Rect rr = m.te->scene().find(name)->getComponent<RectTransform>()->screenRect();
                const bool apart = c.x + r < rr.x || c.x - r > rr.x + rr.width || c.y + r < rr.y ||
                                   c.y - r > rr.y + rr.height;
                EXPECT_TRUE(apart) << name << " covers the ball";
            }
            if (HasFailure()) break;
        }
    }
}

}  // namespace
}  // namespace swish
