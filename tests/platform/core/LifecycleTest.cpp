// First activation, handles that outlive their objects, destruction of trees, spawning, and
// the trace events the scene graph emits.
#include <gtest/gtest.h>

#include <set>

#include "Recorder.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

// How the recorder's object comes to be inactive. The last two differ only in order: with
// ParentInactive the component exists before the parent is switched off, with
// AddedWhileInactiveParent it is added afterwards.
enum class Setup { Active, SelfInactive, ParentInactive, AddedWhileInactiveParent };
struct StartCase {
    const char* name;
    Setup setup;
};

class FirstActivation : public ::testing::TestWithParam<StartCase> {};

// Start runs once, only while the object is active in the hierarchy, before its first update;
// deactivating and activating again does not run it a second time.
TEST_P(FirstActivation, StartsOnceWhenActiveInHierarchy) {
    TestEngine te;
    auto& parent = te->scene().create("Parent");
    auto& child = te->scene().create("Child", &parent);
    Recorder* r = nullptr;
    switch (GetParam().setup) {
        case Setup::Active: r = &child.addComponent<Recorder>(); break;
        case Setup::SelfInactive:
            r = &child.addComponent<Recorder>();
            child.setActive(false);
            break;
        case Setup::ParentInactive:
            r = &child.addComponent<Recorder>();
            parent.setActive(false);
            break;
        case Setup::AddedWhileInactiveParent:
            parent.setActive(false);
            r = &child.addComponent<Recorder>();
            break;
    }
    // Only the Active case may start during the first three frames. The others must show no start
    // and no update at all, not a start that is merely held back.
    const bool activeAtFirst = GetParam().setup == Setup::Active;
    te.step(3);
    EXPECT_EQ(r->starts, activeAtFirst ? 1 : 0);
    EXPECT_EQ(r->updates, activeAtFirst ? 3 : 0);
    // Both objects are switched on whichever one the case turned off, so every case is active in
    // the hierarchy from here.
    parent.setActive(true);
    child.setActive(true);
    te.step(2);
    EXPECT_EQ(r->starts, 1);
    // step(3) ran frames 0, 1 and 2, so a recorder that was inactive until now starts in frame 3.
    EXPECT_EQ(r->startFrame, activeAtFirst ? 0 : 3);
    // The start and the first update fall in the same frame, with no frame lost between them.
    EXPECT_EQ(r->firstUpdateFrame, r->startFrame);
    child.setActive(false);
    te.step();
    child.setActive(true);
    te.step();
    EXPECT_EQ(r->starts, 1);
}

INSTANTIATE_TEST_SUITE_P(Setups, FirstActivation,
                         ::testing::Values(StartCase{"Active", Setup::Active},
                                           StartCase{"SelfInactive", Setup::SelfInactive},
                                           StartCase{"ParentInactive", Setup::ParentInactive},
                                           StartCase{"AddedWhileInactiveParent", Setup::AddedWhileInactiveParent}),
                         [](const auto& p) { return std::string(p.param.name); });

// Handles of three types to one object and its component must all go absent together, and stay
// absent once something else lives in the same slot.
TEST(Handles, TestAbsentAfterDestructionEvenWhenTheSlotIsReused) {
    TestEngine te;
    auto& o = te->scene().create("Doomed");
    auto& r = o.addComponent<Recorder>();  // not touched after the destruction
    Ref<SceneObject> ro(o);
    Ref<Recorder> rc(r);
    Ref<Component> rbase(rc);
    // Slot and id are read now because the references o and r dangle once the step below has
    // destroyed the object.
    const uint32_t slot = o.slot();
    const int32_t id = o.instanceId();
    te->scene().destroy(o);
    EXPECT_TRUE(ro && rc && rbase);  // alive until the end of the frame
    te.step();
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rbase);
    EXPECT_EQ(ro.get(), nullptr);
    EXPECT_TRUE(ro == nullptr);  // a destroyed object compares like a missing one
    EXPECT_TRUE(rc == Ref<Recorder>());
    // Objects made now take the freed slots, with new generations and new ids.
    std::set<int32_t> ids;
    bool reused = false;
    // The reused flag proves that at least one new object took the old slot. Without it the last
    // two checks could pass without ever testing a stale handle against an occupied slot.
    for (int i = 0; i < 4; ++i) {
        auto& n = te->scene().create("New");
        reused |= n.slot() == slot;
        ids.insert(n.instanceId());
        EXPECT_NE(n.instanceId(), id);
        // Even in the same slot, the old handle must not compare equal to a handle on the new
        // object.
        EXPECT_FALSE(ro == Ref<SceneObject>(n));
    }
    ASSERT_TRUE(reused);
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
}

// Two delayed destructions overlap: the middle object is due at 0.5 s and its child at 1 s. The
// parent's comes first and must take the child along, once only.
TEST(Destroy, ParentTakesItsSubtreeAndComponents) {
    TestEngine te;
    auto& root = te->scene().create("Root");
    auto& mid = te->scene().create("Mid", &root);
    auto& leaf = te->scene().create("Leaf", &mid);
    auto& other = te->scene().create("Other");
    int destroyed = 0;
    std::vector<Ref<Recorder>> rs;
    // rs is filled in the order root, mid, leaf, which the indices checked below rely on.
    for (SceneObject* o : {&root, &mid, &leaf}) {
        auto& r = o->addComponent<Recorder>();
        r.onDestroyed = [&](Recorder&) { ++destroyed; };
        rs.emplace_back(r);
    }
    Ref<SceneObject> rMid(mid), rLeaf(leaf);
    te->scene().destroy(leaf, 1);   // pending on its own, then taken with the parent
    te->scene().destroy(mid, 0.5f);
    // 29 steps of 1/60 s make about 0.483 s, just short of the 0.5 s delay.
    te.step(29, 1.0f / 60);
    EXPECT_TRUE(rMid);
    te.step(1, 1.0f / 60);  // 0.5 s of scaled time reached in frame 29
    EXPECT_FALSE(rMid);
    EXPECT_FALSE(rLeaf);
    // One call each for mid and leaf; the root's recorder is still alive.
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(rs[0]);
    EXPECT_FALSE(rs[1]);
    EXPECT_FALSE(rs[2]);
    EXPECT_TRUE(root.children().empty());
    EXPECT_EQ(te->scene().find("Leaf"), nullptr);
    EXPECT_EQ(te->scene().find("Other"), &other);
    te.step(60);  // the leaf's own pending destruction finds nothing to do
    // Root and Other are what remains after 1.5 s in all, well past the leaf's own 1 s.
    EXPECT_EQ(te->scene().objects().size(), 2u);
}

// Follows one template copy from spawn to destruction and then compares the whole trace, so that
// an extra event fails the test as surely as a missing one.
TEST(Spawn, NamesTheCopyAndTracesSpawnActiveTimescaleAndDestroy) {
    TestEngine te;
    te.recordTrace();
    auto& tmpl = te->scene().addAsset<Template>("Ball", [](Engine& e) -> SceneObject& {
        auto& o = e.scene().create("Ball");
        o.setTag("BasketBall");
        e.scene().create("Trail", &o);
        o.addComponent<Recorder>();
        return o;
    });
    // Frame 0 passes before the copy is made, so the spawn is traced in frame 1 and the
    // destruction, one further step later, in frame 2.
    te.step();
    SceneObject& copy = te->scene().instantiate(tmpl, {1, 2, 3}, Quat::euler(0, 90, 0));
    EXPECT_EQ(copy.name(), "Ball (Clone)");
    EXPECT_EQ(copy.tag(), "BasketBall");
    EXPECT_EQ(copy.position(), (Vec3{1, 2, 3}));
    ASSERT_EQ(copy.children().size(), 1u);
    auto* rec = copy.getComponent<Recorder>();
    ASSERT_NE(rec, nullptr);
    // Kept for the trace checks, which run after the copy is gone.
    const int32_t id = copy.instanceId();
    copy.setActive(false);
    copy.setActive(false);  // no change, no event
    copy.setActive(true);
    te->time().setTimeScale(0.5f);
    // Setting the same scale again must add no second timescale event.
    te->time().setTimeScale(0.5f);
    te.step();
    EXPECT_EQ(rec->starts, 1);
    te->scene().destroy(copy);
    te.step();

    std::vector<nlohmann::json> ev;
    for (auto& e : te.events)
        if (e["ev"] != "warning") ev.push_back(e);
    // Spawn, inactive, active, timescale, destroy. The Trail child adds no spawn or destroy event
    // of its own.
    ASSERT_EQ(ev.size(), 5u);
    const nlohmann::json spawn{{"obj", "Ball (Clone)"}, {"id", id}, {"tag", "BasketBall"}};
    // The destroy event must name the object by the same name, id and tag as the spawn event did.
    for (auto& [k, v] : spawn.items()) {
        EXPECT_EQ(ev[0]["ev"], "spawn");
        EXPECT_EQ(ev[0][k], v) << k;
        EXPECT_EQ(ev[4][k], v) << k;
    }
    EXPECT_EQ(ev[0]["f"], 1);
    EXPECT_EQ(ev[1]["ev"], "active");
    EXPECT_EQ(ev[1]["obj"], "Ball (Clone)");
    EXPECT_EQ(ev[1]["on"], false);
    EXPECT_EQ(ev[2]["on"], true);
    EXPECT_EQ(ev[3]["ev"], "timescale");
    EXPECT_EQ(ev[3]["v"], 0.5);
    EXPECT_EQ(ev[4]["ev"], "destroy");
    EXPECT_EQ(ev[4]["f"], 2);
    for (auto& e : ev)
        for (const char* k : {"f", "t", "rt", "ev"}) EXPECT_TRUE(e.contains(k)) << e.dump();
}

// Nothing is shared between engines: ids, handles, time and scenes are per engine.
TEST(Engine, TwoRunSideBySide) {
    TestEngine a, b;
    auto& oa = a->scene().create("X");
    auto& ob = b->scene().create("X");
    // The first object of each engine gets the same id, so the handles below must differ by more
    // than the id.
    EXPECT_EQ(oa.instanceId(), ob.instanceId());
    Ref<SceneObject> ra(oa), rb(ob);
    EXPECT_FALSE(ra == rb);
    a.step(3);
    b.step(1);
    EXPECT_EQ(a->time().frameCount(), 3);
    EXPECT_EQ(b->time().frameCount(), 1);
    // Stopped time does not hold back a destruction without a delay: one step is still enough.
    a->time().setTimeScale(0);
    a->scene().destroy(oa);
    a.step();
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);
    EXPECT_EQ(b->time().timeScale(), 1);
    EXPECT_EQ(b->scene().find("X"), &ob);
}

}  // namespace
}  // namespace swish::test
