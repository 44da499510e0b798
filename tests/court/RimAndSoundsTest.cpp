/*
 * Checks the ring of sphere colliders a GoalHoop builds, the swing of its drawn rim, and which
 * ball contacts make the hoop and the floor sound. The rim tests step a small TestEngine scene so
 * that the colliders exist, then read them back or hand the hoop a made-up Collision. The sound
 * tests share SoundBench, which supplies two tagged balls and two clips and turns the engine's
 * trace events into a list of clip names. Contacts are injected by calling onCollisionEnter
 * directly, except in the last test, where the physics reports them for a falling ball.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "court/Floor.h"
#include "court/GoalHoop.h"
#include "court/Hoop.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "support/TestEngine.h"

using namespace swish;

namespace {

// ---- rim ring ----

TEST(GoalHoop, BuildsTwelveRimSpheresOnce) {
    test::TestEngine te;
    SceneObject& hoop = te->scene().create("Hoop");
    hoop.addComponent<GoalHoop>();
    // Three frames rather than one, so that a build repeated in later frames would show up as more
    // than 12 spheres.
    te.step(3);
    const std::vector<SphereCollider*> rim = hoop.getComponents<SphereCollider>();
    ASSERT_EQ(rim.size(), 12u);
    struct Sphere {
        size_t index;
        Vec3 centre;
    };
    // The ring's centre is (0.088, 2.874, 1.109) and its radius 1.046. Sphere 0 sits towards +z
    // and sphere i lies i * 30 degrees on towards +x: for i = 1 the offsets are 1.046 * sin 30 =
    // 0.523 in x and 1.046 * cos 30 = 0.905863 in z.
    const Sphere expected[] = {
        {0, {0.088f, 2.874f, 1.109f + 1.046f}},
        {1, {0.088f + 0.523f, 2.874f, 1.109f + 0.905863f}},  // 30 degrees on towards +x
        {3, {0.088f + 1.046f, 2.874f, 1.109f}},
        {6, {0.088f, 2.874f, 1.109f - 1.046f}},
        {9, {0.088f - 1.046f, 2.874f, 1.109f}},
    };
    for (const Sphere& s : expected) {
        SCOPED_TRACE(s.index);
        EXPECT_NEAR(rim[s.index]->center().x, s.centre.x, 1e-5f);
        EXPECT_NEAR(rim[s.index]->center().y, s.centre.y, 1e-6f);
        EXPECT_NEAR(rim[s.index]->center().z, s.centre.z, 1e-5f);
    }
    for (SphereCollider* s : rim) {
        EXPECT_EQ(s->radius(), 0.042f);
        EXPECT_FALSE(s->isTrigger());
    }
}

// A hit on the ring sets the drawn rim swinging about where the ring meets the board, then
// puts it back exactly; a soft touch, or a contact away from the ring (the board), leaves it.
TEST(GoalHoop, AHardHitOnTheRingWobblesTheDrawnRimAndPutsItBack) {
    struct Row {
        const char* what;
        Vec3 at;         // hoop-local contact point
        float speed;
        const char* by;  // tag of the ball
        bool wobbles;
    };
    // A wobble needs three things at once: a ball's tag, a contact near the ring and a speed
    // strictly above 4. Each silent row breaks just one of them.
    const Row rows[] = {
        {"front of the ring, hard", {0.088f, 2.874f, 1.109f - 1.046f}, 6, "BasketBall", true},
        {"side of the ring, the fire ball", {0.088f + 1.046f, 2.9f, 1.109f}, 9, "BasketBallFire", true},
        {"at the threshold", {0.088f, 2.874f, 1.109f - 1.046f}, 4, "BasketBall", false},
        {"soft", {0.088f, 2.874f, 1.109f - 1.046f}, 2, "BasketBall", false},
        {"the board, hard", {0.088f, 3.6f, 2.27f}, 8, "BasketBall", false},
        {"not a ball", {0.088f, 2.874f, 1.109f - 1.046f}, 8, "Untagged", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::TestEngine te;
        SceneObject& hoop = te->scene().create("Hoop");
        // Off the origin, so that mixing up hoop-local and world coordinates would fail the test.
        hoop.setPosition({1, 0, 3});
        SceneObject& bar = te->scene().create("Bar");
        bar.setParent(&hoop, false);
        // The bar rests at the front of the ring, the point farthest from the board, where a given
        // tilt moves it most.
        const Vec3 restPos{0.088f, 2.874f, 1.109f - 1.046f};
        const Quat restRot = Quat::euler(0, 0, 90);
        bar.setLocalPosition(restPos);
        bar.setLocalRotation(restRot);
        SceneObject& ball = te->scene().create("Ball");
        ball.setTag(row.by);
        GoalHoop& g = hoop.addComponent<GoalHoop>();
        g.rimParts = {Ref<SceneObject>(&bar)};
        te.step();
        Collision c;
        c.other = &ball;
        // Collision points are in world space: the front of the ring, (0.088, 2.874, 0.063) in the
        // hoop, becomes (1.088, 2.874, 3.063).
        c.point = hoop.transformPoint(row.at);
        c.relativeVelocity = {0, -row.speed, 0};
        g.onCollisionEnter(c);
        EXPECT_EQ(g.hardHits(), row.wobbles ? 1 : 0);
        float moved = 0, hinge = 0;
        // The rim swings back and forth, so the peaks over 20 frames are kept; a single sample
        // could fall where the swing crosses zero.
        for (int i = 0; i < 20; ++i) {
            te.step();
            moved = std::max(moved, (bar.localPosition() - restPos).length());
            hinge = std::max(hinge, std::fabs(g.tilt()));
        }
        // The two limits fit together: the bar is about 2 * 1.046 = 2.09 units from the hinge, so
        // 1 degree of tilt moves it roughly 0.036.
        if (row.wobbles) {
            EXPECT_GT(moved, 0.03f);
            EXPECT_GT(hinge, 1.0f);
            EXPECT_LE(hinge, g.wobbleDegrees);
        } else {
            EXPECT_EQ(moved, 0);
        }
        // One more second lets the swing die out. The tilt must then be exactly 0, while the bar's
        // pose may differ by rounding.
        te.run(1);
        EXPECT_EQ(g.tilt(), 0);
        EXPECT_NEAR((bar.localPosition() - restPos).length(), 0, 1e-6f);
        EXPECT_NEAR(Quat::angle(bar.localRotation(), restRot), 0, 0.01f);
        EXPECT_EQ(hoop.getComponents<SphereCollider>().size(), 12u) << "the solid ring never moves";
    }
}

// ---- contact sounds ----

struct SoundBench {
    // Must stay the first member: the clips and balls below are references initialised from it,
    // and members are initialised in declaration order.
    test::TestEngine te;
    // 8000 samples at a rate of 8000 make a clip of one second.
    AudioClip& bounce = te->audio().addClip("bounce", 8000, std::vector<float>(8000, 0.1f));
    AudioClip& rimClip = te->audio().addClip("rim", 8000, std::vector<float>(8000, 0.2f));
    SceneObject& normal = te->scene().create("Ball");
    SceneObject& fire = te->scene().create("FireBall");

    SoundBench() {
        normal.setTag("BasketBall");
        fire.setTag("BasketBallFire");
        te.recordTrace();
    }
    // Fills in only the other object and the relative velocity; the contact point keeps its
    // default.
    Collision hit(SceneObject& by, Vec3 relativeVelocity) {
        Collision c;
        c.other = &by;
        c.relativeVelocity = relativeVelocity;
        return c;
    }
    // Clips of the "sound" events since the last call ("" for a source started without a clip).
    std::vector<std::string> played() {
        std::vector<std::string> out;
        for (const auto& e : te.events)
            if (e.value("ev", "") == "sound") out.push_back(e["clip"].is_string() ? e["clip"].get<std::string>() : "");
        te.events.clear();
        return out;
    }
};

TEST(Hoop, NormalBallSetsTheClipOthersReplayWhatTheSourceHolds) {
    struct Row {
        bool authoredClip;  // the hoop's source starts with "rim"
        std::vector<const char*> hits;  // "normal" or "fire", in order
        std::vector<const char*> heard;
    };
    // In the last row the fire ball first plays the authored "rim", the normal ball then puts
    // "bounce" in the source, and the second fire hit replays that "bounce".
    const Row rows[] = {
        {false, {"fire"}, {}},
        {true, {"fire"}, {"rim"}},
        {false, {"normal", "fire"}, {"bounce", "bounce"}},
        {true, {"fire", "normal", "fire"}, {"rim", "bounce", "bounce"}},
    };
    for (const Row& row : rows) {
        SoundBench b;
        SceneObject& hoopObj = b.te->scene().create("Hoop");
        AudioSource& src = hoopObj.addComponent<AudioSource>();
        if (row.authoredClip) src.clip = &b.rimClip;
        Hoop& hoop = hoopObj.addComponent<Hoop>();
        hoop.bouncedSound = &b.bounce;
        // The step comes before any hit because the hoop has to have picked up its AudioSource by
        // then, as the assertion checks.
        b.te.step();
        ASSERT_EQ(hoop.myaudio.get(), &src);
        std::vector<std::string> heard;
        for (const char* who : row.hits) {
            hoop.onCollisionEnter(b.hit(std::string(who) == "fire" ? b.fire : b.normal, {0, -3, 0}));
            b.te.step();
            // A source with no clip has nothing to play, whatever the platform traces for it.
            for (auto& clip : b.played())
                if (!clip.empty()) heard.push_back(clip);
        }
        EXPECT_EQ(heard, std::vector<std::string>(row.heard.begin(), row.heard.end()))
            << "authored clip " << row.authoredClip << ", " << row.hits.size() << " hits";
    }
}

TEST(Hoop, SecondContactRestartsTheSound) {
    SoundBench b;
    SceneObject& hoopObj = b.te->scene().create("Hoop");
    AudioSource& src = hoopObj.addComponent<AudioSource>();
    Hoop& hoop = hoopObj.addComponent<Hoop>();
    hoop.bouncedSound = &b.bounce;
    b.te.step();
    // A relative velocity of zero still sounds: the hoop has no speed threshold, unlike the floor.
    hoop.onCollisionEnter(b.hit(b.normal, {}));
    // 30 frames are about half a second, so the one-second clip is still playing and well past 0.3
    // s.
    b.te.step(30);
    ASSERT_TRUE(src.isPlaying());
    const float before = src.playbackTime();
    ASSERT_GT(before, 0.3f);
    hoop.onCollisionEnter(b.hit(b.fire, {}));
    EXPECT_LT(src.playbackTime(), before);
    EXPECT_EQ(b.played(), (std::vector<std::string>{"bounce", "bounce"}));
}

TEST(Floor, OnlyHardNormalBallContactsSound) {
    struct Row {
        bool fireBall;
        Vec3 relativeVelocity;
        bool plays;
    };
    // Only lengths above 5 sound. (3, -4, 0.2) has length 5.004 and plays although no component
    // reaches 5; (3, -3.9, 0) has 4.92 and does not.
    const Row rows[] = {
        {false, {0, -5, 0}, false},        // exactly 5: silent
        {false, {0, -5.01f, 0}, true},
        {false, {3, -4, 0.2f}, true},       // the length counts, not any one component
        {false, {3, -3.9f, 0}, false},
        {false, {0, 0, 0}, false},
        {true, {0, -5.01f, 0}, false},     // the fire ball never
        {true, {0, -40, 0}, false},
    };
    for (const Row& row : rows) {
        SoundBench b;
        SceneObject& floorObj = b.te->scene().create("Floor");
        AudioSource& src = floorObj.addComponent<AudioSource>();
        src.clip = &b.rimClip;  // whatever the source held: a silent contact must not play it
        Floor& floor = floorObj.addComponent<Floor>();
        floor.bouncedSound = &b.bounce;
        b.te.step();
        floor.onCollisionEnter(b.hit(row.fireBall ? b.fire : b.normal, row.relativeVelocity));
        // Read without a step in between, so the sound has to start inside onCollisionEnter
        // itself.
        const auto heard = b.played();
        SCOPED_TRACE(testing::Message() << "fire " << row.fireBall << " v " << row.relativeVelocity.length());
        EXPECT_EQ(src.isPlaying(), row.plays);
        EXPECT_EQ(heard, row.plays ? std::vector<std::string>{"bounce"} : std::vector<std::string>{});
    }
}

// A real drop onto a real floor: the physics' contact report reaches the floor sound.
TEST(Floor, DroppedBallSoundsOnlyFromHighEnough) {
    struct Row {
        float height;  // of the ball's lowest point above the floor
        bool plays;    // impact speed sqrt(2 g h): 0.5 -> 3.1, 3 -> 7.7
    };
    for (const Row row : {Row{0.5f, false}, Row{3, true}}) {
        SoundBench b;
        SceneObject& floorObj = b.te->scene().create("Floor");
        floorObj.setLocalScale({20, 1, 20});
        floorObj.addComponent<BoxCollider>();
        floorObj.addComponent<AudioSource>();
        floorObj.addComponent<Floor>().bouncedSound = &b.bounce;
        // The floor's top is at 0.5 and the ball's radius is 0.25, which leaves row.height of free
        // fall below the ball.
        b.normal.setPosition({0, 0.5f + 0.25f + row.height, 0});
        b.normal.addComponent<SphereCollider>().setRadius(0.25f);
        b.normal.addComponent<RigidBody>().setContinuous(true);
        // The 3-unit drop lands after about 0.78 s, within the 1.5 s run. Exactly one sound is
        // expected, so a rebound's weaker contact has to stay silent.
        b.te.run(1.5f);
        SCOPED_TRACE(row.height);
        EXPECT_EQ(b.played().size(), row.plays ? 1u : 0u);
    }
}

}  // namespace
