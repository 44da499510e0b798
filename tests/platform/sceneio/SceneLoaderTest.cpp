/*
 * Loads scene texts from memory into a real engine and checks either the exact refusal message or
 * the objects that come out. The fixture sets up an engine with the probe components and one clip,
 * and its load passes overrides and text to the scene manager, then hands back the error. Refusals
 * sit in tables, each row pairing an input with its message, so a change of wording in the loader
 * has to be made here too. The other tests build a scene and read the probes, which recorded what
 * they saw when enabled. Override syntax is tested on its own, without an engine.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "platform/audio/AudioSystem.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/sceneio/Probe.h"
#include "platform/sceneio/SceneLoader.h"
#include "platform/sceneio/SceneManager.h"

using namespace swish;
using swish::test::Probe;

namespace {

// Each test gets a new engine. The probe types and the clip "boom" are in place before a test body
// runs, because scene texts refer to them by name and an unknown name stops a load.
struct Fixture : ::testing::Test {
    Fixture() : t(std::make_unique<Engine>(quiet())) {
        test::registerProbes(t->registry());
        t->audio().addClip("boom", 22050, {0.5f, -0.5f});
    }
    // Compiles and, when it passes, builds into the running scene.
    bool load(const std::string& text, std::string* error = nullptr, std::vector<FieldOverride> overrides = {}) {
        // Set on every call, so the empty default also removes the overrides a previous load in
        // the same test had given.
        t->scenes().setOverrides(std::move(overrides));
        const bool ok = t->scenes().loadText(text, "t.json", "t", 0);
        // The message is copied out before it is cleared. Clearing keeps the failure of one load
        // from being read as the result of the next, as tests here load several times on one
        // engine.
        if (error) *error = t->scenes().error();
        t->scenes().clearError();
        return ok;
    }
    SceneObject& obj(const char* name) {
        SceneObject* o = t->scene().find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    Probe& probe(const char* name) {
        Probe* p = obj(name).getComponent<Probe>();
        EXPECT_NE(p, nullptr) << name;
        return *p;
    }
    // Static because the constructor calls it while the harness is still being built.
    static EngineConfig quiet() {
        EngineConfig c;
        c.echoWarnings = false;
        return c;
    }
    test::Harness t;
};

// The label what also becomes the test's name once its other characters are replaced by
// underscores, so two rows must still differ after that.
struct ErrorCase {
    const char* what;
    const char* scene;
    const char* message;
};

// Every check the loader makes before it builds, each with the exact message it gives.
const ErrorCase kErrors[] = {
    {"malformed JSON names line and column", "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
     "t.json:2:16: syntax error while parsing object key - unexpected '}'; expected string literal"},
    {"truncated file", "{\"objects\": [", "t.json:1:14: syntax error while parsing value - unexpected end of input; "
                                          "expected '[', '{', or a literal"},
    {"duplicate key", R"({"objects": [{"name": "A", "components": {"Probe": {"speed": 1, "speed": 2}}}]})",
     "t.json: /objects/0/components/Probe/speed: duplicate key 'speed'"},
    {"root not an object", "[1]", "t.json: expected a JSON object with \"objects\""},
    {"unknown top-level key", R"({"objekts": []})",
     "t.json: /objekts: unknown key 'objekts' (a scene has objects, templates, mixers, materials)"},
    {"object without name", R"({"objects": [{"tag": "x"}]})", "t.json: /objects/0: missing \"name\""},
    {"unknown object key", R"({"objects": [{"name": "A", "posiiton": [0, 0, 0]}]})",
     "t.json: /objects/0/posiiton: unknown key 'posiiton' (an object has name, tag, active, position, rotation, "
     "scale, components, children)"},
    {"short position", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
     "t.json: /objects/0/position: expected [x, y, z]"},
    {"active not boolean", R"({"objects": [{"name": "A", "active": 1}]})",
     "t.json: /objects/0/active: expected a boolean"},
    {"unknown component", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": {"Nope": {}}}]}]})",
     "t.json: /objects/0/children/0/components/Nope: unknown component 'Nope'"},
    {"unknown field", R"({"objects": [{"name": "A", "components": {"Probe": {"sped": 2}}}]})",
     "t.json: /objects/0/components/Probe/sped: unknown field 'sped' of Probe"},
    {"wrong value type", R"({"objects": [{"name": "A", "components": {"Probe": {"speed": "fast"}}}]})",
     "t.json: /objects/0/components/Probe/speed: expected a number"},
    {"integer out of range", R"({"objects": [{"name": "A", "components": {"Probe": {"count": 3000000000}}}]})",
     "t.json: /objects/0/components/Probe/count: integer out of 32-bit range"},
    {"fraction for an integer", R"({"objects": [{"name": "A", "components": {"Probe": {"levels": [1, 2.5]}}}]})",
     "t.json: /objects/0/components/Probe/levels/1: expected an integer"},
    {"bad element deep in a list",
     R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C",
         "components": {"Probe": {"points": [[0, 0, 0], [1, 1, 1], [1, 2]]}}}]}]})",
     "t.json: /objects/1/children/0/components/Probe/points/2: expected [x, y, z]"},
    {"second instance of a component", R"({"objects": [{"name": "A", "components": {"Probe": [{}, {"flag": 3}]}}]})",
     "t.json: /objects/0/components/Probe/1/flag: expected a boolean"},
    {"missing object reference", R"({"objects": [{"name": "A", "components": {"Probe": {"target": "Ghost"}}}]})",
     "t.json: /objects/0/components/Probe/target: no object named 'Ghost'"},
    {"ambiguous reference",
     R"({"objects": [{"name": "Twin"}, {"name": "Twin"}, {"name": "A", "components": {"Probe": {"target": "Twin"}}}]})",
     "t.json: /objects/2/components/Probe/target: ambiguous reference: 2 objects are named 'Twin'"},
    {"reference in a list", R"({"objects": [{"name": "A", "components": {"Probe": {"targets": ["A", "Gone"]}}}]})",
     "t.json: /objects/0/components/Probe/targets/1: no object named 'Gone'"},
    {"component reference to an object without it",
     R"({"objects": [{"name": "A"}, {"name": "B", "components": {"Probe": {"peer": "A"}}}]})",
     "t.json: /objects/1/components/Probe/peer: object 'A' has no component of the required type"},
    {"required reference not set", R"({"objects": [{"name": "A", "components": {"Needy": {"many": ["A"]}}}]})",
     "t.json: /objects/0/components/Needy: required field 'must' is not set"},
    {"required reference null",
     R"({"objects": [{"name": "A", "components": {"Needy": {"must": null, "many": ["A"]}}}]})",
     "t.json: /objects/0/components/Needy/must: required field 'must' is empty"},
    {"required list empty",
     R"({"objects": [{"name": "A", "components": {"Probe": {}, "Needy": {"must": "A", "many": []}}}]})",
     "t.json: /objects/0/components/Needy/many: required field 'many' is empty"},
    {"missing template", R"({"objects": [{"name": "A", "components": {"Probe": {"template": "Ball"}}}]})",
     "t.json: /objects/0/components/Probe/template: no template named 'Ball'"},
    {"missing clip", R"({"objects": [{"name": "A", "components": {"Probe": {"clip": "bang"}}}]})",
     "t.json: /objects/0/components/Probe/clip: no clip named 'bang'"},
    {"missing mixer", R"({"objects": [{"name": "A", "components": {"Probe": {"mixer": "Main"}}}]})",
     "t.json: /objects/0/components/Probe/mixer: no mixer named 'Main'"},
    {"asset of another kind", R"({"materials": [{"name": "Main"}],
         "objects": [{"name": "A", "components": {"Probe": {"mixer": "Main"}}}]})",
     "t.json: /objects/0/components/Probe/mixer: no mixer named 'Main'"},
    {"callback to a missing method",
     R"({"objects": [{"name": "A", "components": {"Probe": {"onHit": [{"target": "A", "component": "Probe",
         "method": "hit"}, {"target": "A", "component": "Probe", "method": "miss"}]}}}]})",
     "t.json: /objects/0/components/Probe/onHit/1: Probe has no method 'miss'"},
    {"float callback to a method without argument",
     R"({"objects": [{"name": "A", "components": {"Probe": {"onLevel": [{"target": "A", "component": "Probe",
         "method": "hit"}]}}}]})",
     "t.json: /objects/0/components/Probe/onLevel/0: Probe has no float method 'hit'"},
    {"scene cannot name template contents",
     R"({"templates": [{"name": "Ball", "children": [{"name": "Glow"}]}],
         "objects": [{"name": "A", "components": {"Probe": {"target": "Glow"}}}]})",
     "t.json: /objects/0/components/Probe/target: no object named 'Glow'"},
    {"template cannot name another template's contents",
     R"({"templates": [{"name": "Ball", "children": [{"name": "Glow"}]},
                       {"name": "Fire", "components": {"Probe": {"target": "Glow"}}}]})",
     "t.json: /templates/1/components/Probe/target: no object named 'Glow'"},
    {"template name clashing with a scene object",
     R"({"templates": [{"name": "Ball", "components": {"Probe": {"target": "Hoop"}}, "children": [{"name": "Hoop"}]}],
         "objects": [{"name": "Hoop"}]})",
     "t.json: /templates/0/components/Probe/target: ambiguous reference: 2 objects are named 'Hoop'"},
    {"template declared twice", R"({"templates": [{"name": "Ball"}, {"name": "Ball"}]})",
     "t.json: /templates/1/name: a template named 'Ball' is already declared"},
    {"mixer group with undeclared parent",
     R"({"mixers": [{"name": "Main", "groups": [{"name": "Sound", "parent": "Master"}, {"name": "Master"}]}]})",
     "t.json: /mixers/0/groups/0/parent: no group named 'Master' declared before this one"},
    {"mixer parameter on unknown group",
     R"({"mixers": [{"name": "Main", "groups": [{"name": "Master"}], "parameters": [{"name": "Music", "group": "Music"}]}]})",
     "t.json: /mixers/0/parameters/0/group: no group named 'Music'"},
    {"number out of range", R"({"objects": [{"name": "A", "components": {"Probe": {"speed": 1e400}}}]})",
     "t.json:1:66: number overflow parsing '1e400'"},
    {"rule across two fields",
     R"({"objects": [{"name": "Boss", "components": {"Probe": {}}},
                     {"name": "A", "components": {"Ruled": {"a": [1, 2], "b": [1]}}}]})",
     "t.json: /objects/1/components/Ruled/a: a and b must be as long"},
    {"object found by name missing", R"({"objects": [{"name": "A", "components": {"Ruled": {}}}]})",
     "t.json: /objects/0/components/Ruled: Ruled needs an object named 'Boss' in the scene"},
    {"object found by name without its component",
     R"({"objects": [{"name": "Boss"}, {"name": "A", "components": {"Ruled": {}}}]})",
     "t.json: /objects/1/components/Ruled: Ruled needs the object 'Boss' to carry Probe"},
    {"object found by name only inside a template",
     R"({"templates": [{"name": "T", "children": [{"name": "Boss", "components": {"Probe": {}}}]}],
         "objects": [{"name": "A", "components": {"Ruled": {}}}]})",
     "t.json: /objects/0/components/Ruled: Ruled needs an object named 'Boss' in the scene"},
    {"referenced object without the component used through it",
     R"({"objects": [{"name": "Boss", "components": {"Probe": {}}},
                     {"name": "A", "components": {"Ruled": {"holder": "Boss"}}}]})",
     "t.json: /objects/1/components/Ruled/holder: object 'Boss' has no Needy, which holder is used through"},
    {"count above its range", R"({"objects": [{"name": "A", "components": {"Probe": {"slots": 101}}}]})",
     "t.json: /objects/0/components/Probe/slots: slots must be in 0..100, got 101"},
    {"list entry below its range", R"({"objects": [{"name": "A", "components": {"Probe": {"quotas": [100, -1]}}}]})",
     "t.json: /objects/0/components/Probe/quotas/1: quotas must be in 0..100, got -1"},
    {"fractional range", R"({"objects": [{"name": "A", "components": {"Probe": {"gain": 0.75}}}]})",
     "t.json: /objects/0/components/Probe/gain: gain must be in -1..0.5, got 0.75"},
    {"float field beyond the float range", R"({"objects": [{"name": "A", "components": {"Probe": {"speed": 1e39}}}]})",
     "t.json: /objects/0/components/Probe/speed: number out of range for a 32-bit float"},
    {"vector field beyond the float range",
     R"({"objects": [{"name": "A", "components": {"Probe": {"point": [0, -3.5e38, 0]}}}]})",
     "t.json: /objects/0/components/Probe/point/1: number out of range for a 32-bit float"},
    {"list of vectors beyond the float range",
     R"({"objects": [{"name": "A", "components": {"Probe": {"points": [[0, 0, 0], [0, 0, 1e300]]}}}]})",
     "t.json: /objects/0/components/Probe/points/1/2: number out of range for a 32-bit float"},
    {"position beyond the float range", R"({"objects": [{"name": "A", "position": [1e300, 0, 0]}]})",
     "t.json: /objects/0/position/0: number out of range for a 32-bit float"},
    {"mixer level beyond the float range", R"({"mixers": [{"name": "M", "groups": [{"name": "G", "db": -1e39}]}]})",
     "t.json: /mixers/0/groups/0/db: number out of range for a 32-bit float"},
    {"material colour beyond the float range", R"({"materials": [{"name": "O", "color": [1, 0.5, 1e39, 1]}]})",
     "t.json: /materials/0/color/2: number out of range for a 32-bit float"},
    {"material colour with three channels", R"({"materials": [{"name": "Orange", "color": [1, 0.5, 0]}]})",
     "t.json: /materials/0/color: expected [r, g, b, a]"},
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing row
// instead of the struct's raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

// Fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class SceneErrors : public Fixture, public ::testing::WithParamInterface<ErrorCase> {};

// A good scene is loaded first and must outlive the bad one. That works only if the loader
// finishes its checks before it touches the running scene, so a check added during building would
// show up here.
TEST_P(SceneErrors, StopTheLoadAndLeaveTheRunningSceneAlone) {
    ASSERT_TRUE(load(R"({"objects": [{"name": "Kept", "components": {"Probe": {"speed": 7}}}]})"));
    // Compared after the failed load: an object left over from a half-built scene would raise the
    // count, and a cleared scene would lower it.
    const size_t before = t->scene().objects().size();
    std::string error;
    EXPECT_FALSE(load(GetParam().scene, &error));
    EXPECT_EQ(error, GetParam().message);
    EXPECT_EQ(t->scene().objects().size(), before);
    // The value 7 is not the default of 1, so a Kept that had been rebuilt without its fields
    // would be noticed.
    EXPECT_EQ(probe("Kept").speed, 7);
    EXPECT_EQ(t->scene().name(), "t");
}

INSTANTIATE_TEST_SUITE_P(Loader, SceneErrors, ::testing::ValuesIn(kErrors),
                         [](const ::testing::TestParamInfo<ErrorCase>& p) {
                             // GoogleTest accepts letters, digits and underscores in a parameter
                             // name, so "template cannot name another template's contents" becomes
                             // template_cannot_name_another_template_s_contents.
                             std::string n;
                             for (const char* c = p.param.what; *c; ++c) n += std::isalnum(*c) ? *c : '_';
                             return n;
                         });

// Sets each reflected field of Probe except slots, quotas and gain, which have rows in the error
// table. Some references point forward: Root names its own child, and Child names Later, which
// stands after it. Child carries two Probes, written as a list under one key. Off is inactive and
// holds explicit nulls, and Speaker does something audible as soon as it is enabled, which gives
// the trace an event that must come after the load's own.
const char* kFull = R"({
  "mixers": [{"name": "Main", "groups": [{"name": "Master"}, {"name": "Sound", "parent": "Master", "db": -6}],
              "parameters": [{"name": "SoundVol", "group": "Sound"}]}],
  "materials": [{"name": "Orange", "color": [1, 0.5, 0, 1], "floats": {"glow": 2}}],
  "templates": [{"name": "Ball", "tag": "BasketBall"}],
  "objects": [
    {"name": "Root", "tag": "Court", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": {
       "Probe": {"speed": 4.5, "count": -3, "flag": true, "label": "hi", "mode": 1, "size": [5, 6],
                 "point": [1, 2, 3], "tint": [0.1, 0.2, 0.3, 0.4], "points": [[0, 0, 1], [0, 1, 0]],
                 "levels": [3, 4, 5], "target": "Child", "targets": ["Child", "Root"], "peer": "Child",
                 "template": "Ball", "mixer": "Main", "material": "Orange", "clip": "boom",
                 "onHit": [{"target": "Child", "component": "Probe", "method": "hit"}],
                 "onLevel": [{"target": "Child", "component": "Probe", "method": "setLevel"}]},
       "Needy": {"must": "Root", "many": ["Child"], "maybe": null}
     },
     "children": [
       {"name": "Child", "position": [0, 0, 1], "components": {"Probe": [{"speed": 9}, {"speed": 10, "target": "Later"}]}},
       {"name": "Off", "active": false, "components": {"Probe": {"target": null, "template": null, "targets": [null]}}}
     ]},
    {"name": "Later"},
    {"name": "Speaker", "components": {"AudioSource": {"clip": "boom", "playOnAwake": true}}}
  ]
})";

TEST_F(Fixture, BuildsEveryFieldKindTransformAndHierarchy) {
    // Recording starts before the load, because the events checked at the end are sent while it
    // runs.
    t.recordTrace();
    std::string error;
    ASSERT_TRUE(load(kFull, &error)) << error;
    Probe& p = probe("Root");
    EXPECT_EQ(p.speed, 4.5f);
    EXPECT_EQ(p.count, -3);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.label, "hi");
    EXPECT_EQ(p.mode, test::Mode::B);
    EXPECT_EQ(p.size, Vec2(5, 6));
    EXPECT_EQ(p.point, Vec3(1, 2, 3));
    // Compared exactly: the JSON numbers, once narrowed to float, must equal the float literals.
    EXPECT_EQ(p.tint, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(p.points, (std::vector<Vec3>{{0, 0, 1}, {0, 1, 0}}));
    EXPECT_EQ(p.levels, (std::vector<int32_t>{3, 4, 5}));

    SceneObject& root = obj("Root");
    SceneObject& child = obj("Child");
    EXPECT_EQ(root.tag(), "Court");
    // The scene gives Child no tag, so it has the default one.
    EXPECT_EQ(child.tag(), "Untagged");
    EXPECT_EQ(child.parent(), &root);
    // Child sits 1 unit along Root's forward, which a 90 degree turn about y points along +x,
    // scaled by 2.
    Vec3 cp = child.position();
    // Step by step: the local offset (0, 0, 1) scaled by 2 is (0, 0, 2), the quarter turn makes it
    // (2, 0, 0), and Root's position (1, 2, 3) is added, giving (3, 2, 3). The tolerance is there
    // because the turn is not exact in floats.
    EXPECT_NEAR(cp.x, 3, 1e-5);
    EXPECT_NEAR(cp.y, 2, 1e-5);
    EXPECT_NEAR(cp.z, 3, 1e-5);
    EXPECT_EQ(root.localScale(), Vec3(2, 2, 2));

    // References: object, list, component (the first Probe of Child), assets.
    EXPECT_EQ(p.target.get(), &child);
    // An assertion that stops the test, since the next line indexes the list.
    ASSERT_EQ(p.targets.size(), 2u);
    EXPECT_EQ(p.targets[1].get(), &root);
    auto childProbes = child.getComponents<Probe>();
    ASSERT_EQ(childProbes.size(), 2u);
    EXPECT_EQ(childProbes[0]->speed, 9);
    EXPECT_EQ(childProbes[1]->speed, 10);
    EXPECT_EQ(childProbes[1]->target.get(), t->scene().find("Later"));  // named later in the file
    // Child has two Probes and the reference names just the object, so the first one in file order
    // is taken.
    EXPECT_EQ(p.peer.get(), childProbes[0]);
    ASSERT_TRUE(p.templateRef);
    EXPECT_EQ(p.templateRef->name(), "Ball");
    ASSERT_TRUE(p.mixer);
    float db = 0;
    // The parameter carries no level of its own in the scene. It reads the level of the group it
    // is tied to, Sound, which was authored as -6.
    EXPECT_TRUE(p.mixer->getFloat("SoundVol", db));
    EXPECT_EQ(db, -6);
    ASSERT_TRUE(p.material);
    EXPECT_EQ(p.material->color, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(p.material->getFloat("glow"), 2);
    // The same object the audio system holds, not a copy of it.
    EXPECT_EQ(p.clip.get(), t->audio().clip("boom"));
    // Both components sit on Root, so a reference may point to a sibling on the same object.
    EXPECT_EQ(obj("Root").getComponent<test::Needy>()->must.get(), &p);
    // An explicit null is accepted because this field is not marked required.
    EXPECT_FALSE(obj("Root").getComponent<test::Needy>()->maybe);
    Probe& off = probe("Off");
    EXPECT_FALSE(off.target);
    EXPECT_FALSE(off.templateRef);
    // A null entry keeps its place in the list as an empty reference; dropping it would shift the
    // entries after it.
    ASSERT_EQ(off.targets.size(), 1u);
    EXPECT_FALSE(off.targets[0]);

    // Bound calls reach the first Probe of Child.
    p.onHit.invoke();
    // The method takes the argument of the call, so 0.25 must arrive as the level. The second
    // Probe of Child is not the one bound.
    p.onLevel.invoke(0.25f);
    EXPECT_EQ(childProbes[0]->hits, 1);
    EXPECT_EQ(childProbes[0]->level, 0.25f);

    // Enabled once, after every field (references included) was set; the inactive object not at all.
    EXPECT_EQ(p.enables, 1);
    // Three outcomes can be told apart: -1 means onEnable did not run, 1 that it ran before the
    // fields were set, and 4.5 that it ran after.
    EXPECT_EQ(p.speedAtEnable, 4.5f);
    EXPECT_TRUE(p.targetSetAtEnable);
    EXPECT_FALSE(obj("Off").activeSelf());
    // Off was still built with its fields and can be found by name; being inactive it just is not
    // enabled.
    EXPECT_EQ(probe("Off").enables, 0);

    // Loading is not a change of state: no "active" events. "scene" comes first, before
    // what components do once enabled (the speaker playing on awake).
    ASSERT_EQ(t.events.size(), 2u);
    // Name and index are the ones the fixture's load passes in; the scene text contains neither.
    EXPECT_EQ(t.events[0]["ev"], "scene");
    EXPECT_EQ(t.events[0]["name"], "t");
    EXPECT_EQ(t.events[0]["index"], 0);
    EXPECT_EQ(t.events[1]["ev"], "sound");
    EXPECT_EQ(t.events[1]["obj"], "Speaker");
}

// A plain nlohmann::json object sorts its keys, which would put Needy before Probe every time.
// Object A has them the other way round, so it fails if the order of the file is lost. B, already
// alphabetical, guards against a fixed order with Probe first.
TEST_F(Fixture, ComponentsKeepFileOrder) {
    ASSERT_TRUE(load(R"({"objects": [{"name": "A", "components": {"Probe": {}, "Needy": {"must": "A", "many": ["A"]}}},
                                     {"name": "B", "components": {"Needy": {"must": "A", "many": ["A"]}, "Probe": {}}}]})"));
    EXPECT_NE(dynamic_cast<Probe*>(obj("A").components()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<test::Needy*>(obj("B").components()[0].get()), nullptr);
}

// Ball's references cover the cases a copy has to sort out: a child (Glow), a component on an
// inactive child (Spark), a scene object outside the template (Hoop) and the template's own root
// (Ball). Glow points back up at the root, so the references also form a loop.
const char* kTemplates = R"({
  "templates": [
    {"name": "Ball", "tag": "BasketBall",
     "components": {"Probe": {"speed": 3, "target": "Glow", "peer": "Spark", "targets": ["Hoop", "Ball"]}},
     "children": [
       {"name": "Glow", "components": {"Probe": {"peer": "Ball"}}},
       {"name": "Spark", "active": false, "components": {"Probe": {}}}
     ]}
  ],
  "objects": [{"name": "Hoop", "components": {"Probe": {"template": "Ball"}}}]
})";

// Makes two copies, so that a reference still pointing into the template, or into the other copy,
// gives a different address from the expected one.
TEST_F(Fixture, TemplateCopiesAreIndependentAndResolveToThemselves) {
    std::string error;
    ASSERT_TRUE(load(kTemplates, &error)) << error;
    const size_t before = t->scene().objects().size();
    EXPECT_EQ(before, 1u);  // templates are not in the scene until copied
    Template& tpl = *probe("Hoop").templateRef;
    // Started after the load, so the list holds just what the two copies cause.
    t.recordTrace();

    SceneObject& a = t->scene().instantiate(tpl, {1, 0, 0}, Quat::identity());
    SceneObject& b = t->scene().instantiate(tpl, {2, 0, 0}, Quat::identity());
    // Each copy adds three objects, Ball, Glow and Spark, so two copies take the count from 1 to
    // 7.
    EXPECT_EQ(t->scene().objects().size(), before + 6);
    // The root's name gets a suffix, while the children keep theirs, which is why findChild below
    // still looks for plain "Glow" and "Spark".
    EXPECT_EQ(a.name(), "Ball (Clone)");
    EXPECT_EQ(a.tag(), "BasketBall");
    EXPECT_EQ(b.position(), Vec3(2, 0, 0));

    for (SceneObject* copy : {&a, &b}) {
        Probe& rp = *copy->getComponent<Probe>();
        SceneObject* glow = copy->findChild("Glow");
        SceneObject* spark = copy->findChild("Spark");
        ASSERT_TRUE(glow && spark);
        EXPECT_EQ(rp.target.get(), glow);
        // Spark is inactive, yet a reference to its component is filled all the same.
        EXPECT_EQ(rp.peer.get(), spark->getComponent<Probe>());
        // The way back up: Glow names "Ball" as the template does, and gets the Probe of its own
        // copy although that root is now called "Ball (Clone)".
        EXPECT_EQ(glow->getComponent<Probe>()->peer.get(), &rp);
        ASSERT_EQ(rp.targets.size(), 2u);
        EXPECT_EQ(rp.targets[0].get(), t->scene().find("Hoop"));  // a scene object, the same for all
        // The root's own name inside a list is also turned into this copy, not into the template.
        EXPECT_EQ(rp.targets[1].get(), copy);
        // Copying follows the same order as loading: fields first, then onEnable. A value of 1
        // would mean the copy was enabled with defaults.
        EXPECT_EQ(rp.speedAtEnable, 3);
        EXPECT_FALSE(spark->activeSelf());
        EXPECT_EQ(spark->getComponent<Probe>()->enables, 0);
    }
    // Field values belong to each copy, so a change to one must not show in the other.
    a.getComponent<Probe>()->speed = 99;
    EXPECT_EQ(b.getComponent<Probe>()->speed, 3);
    EXPECT_NE(a.findChild("Glow"), b.findChild("Glow"));

    // A copy appears as one spawn and nothing else.
    ASSERT_EQ(t.events.size(), 2u);
    // One event for each call of instantiate, two in all for six new objects: the children are not
    // announced.
    EXPECT_EQ(t.events[0]["ev"], "spawn");
    EXPECT_EQ(t.events[0]["tag"], "BasketBall");

    // Destroying one copy leaves the other's references whole.
    t->scene().destroyImmediate(a);
    // From here on, a refers to a destroyed object and must not be used. What b points to was its
    // own child all along, so it stays valid.
    EXPECT_EQ(b.getComponent<Probe>()->target.get(), b.findChild("Glow"));
}

// The reference is taken from the first scene and kept across a second load. It has to read as
// empty afterwards: a Ref does not keep its target alive, but it does notice that the target has
// gone.
TEST_F(Fixture, TemplatesSurviveAsLongAsTheirScene) {
    ASSERT_TRUE(load(kTemplates));
    Ref<Template> tpl = probe("Hoop").templateRef;
    ASSERT_TRUE(load(R"({"objects": [{"name": "Other"}]})"));
    EXPECT_FALSE(tpl);
}

// The first '=' ends the path, so a value may hold more of them, as "a=b" does. In the path, the
// last slash separates the object from the component, which lets object names contain slashes,
// dots and spaces: "UI/Panel v1.2/Text.label" is field label of Text on "UI/Panel v1.2".
TEST(FieldOverrideSyntax, SplitsObjectComponentFieldAndValue) {
    struct Case {
        const char* text;
        bool ok;
        const char* object;
        const char* component;
        const char* field;
        const char* value;
    };
    // The refused rows each lack one thing, in this order: the value, the '=', the field with its
    // dot, the object name, the component name, the field name, and the slash.
    const Case cases[] = {
        {"GameManager/GameMgr.targetscore=[1,2]", true, "GameManager", "GameMgr", "targetscore", "[1,2]"},
        {"UI/Panel v1.2/Text.label=\"a=b\"", true, "UI/Panel v1.2", "Text", "label", "\"a=b\""},
        {"A/B.c=", false, "", "", "", ""},
        {"A/B.c", false, "", "", "", ""},
        {"A/B=1", false, "", "", "", ""},
        {"/B.c=1", false, "", "", "", ""},
        {"A/.c=1", false, "", "", "", ""},
        {"A/B.=1", false, "", "", "", ""},
        {"AB.c=1", false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        FieldOverride o;
        std::string err;
        EXPECT_EQ(parseFieldOverride(c.text, o, err), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(err.find("expected OBJ/COMP.FIELD=JSON"), std::string::npos) << err;
            // A refused text says nothing about the parts, so they are not looked at.
            continue;
        }
        EXPECT_EQ(o.object, c.object);
        EXPECT_EQ(o.component, c.component);
        EXPECT_EQ(o.field, c.field);
        // The value is kept as raw text here. Whether it is valid JSON is found out at load time,
        // which is why a text like "A/Probe.speed=[1," can be parsed as an override and still fail
        // later.
        EXPECT_EQ(o.valueText, c.value);
        EXPECT_EQ(o.text, c.text);
    }
}

// For texts whose shape is right, even when their value is wrong. The trailing underscore keeps
// the name apart from the C++ word override.
FieldOverride override_(const char* text) {
    FieldOverride o;
    std::string err;
    EXPECT_TRUE(parseFieldOverride(text, o, err)) << err;
    return o;
}

TEST_F(Fixture, OverridesReplaceOrAddAuthoredFieldsOnEveryLoad) {
    const char* scene = R"({"templates": [{"name": "Ball", "components": {"Probe": {"speed": 1}}}],
        "objects": [{"name": "A", "components": {"Probe": {"speed": 2, "count": 5, "peer": "A"}}}, {"name": "B"}]})";
    // In order: replaces an authored value, adds a field that the file leaves out, changes a
    // template, names an object that does not exist, and clears a reference that the file sets.
    std::vector<FieldOverride> o = {override_("A/Probe.speed=8.5"), override_("A/Probe.target=\"B\""),
                                    override_("Ball/Probe.count=4"), override_("Elsewhere/Probe.count=1"),
                                    override_("A/Probe.peer=null")};
    std::string error;
    SceneDef def;
    std::vector<bool> matched;
    // Compiled directly, without building, to get the flags: one per override, in the same order.
    // The fourth matches no object; that is reported as false and does not fail the compile.
    ASSERT_TRUE(compileScene(*t, scene, "t.json", o, def, error, &matched)) << error;
    EXPECT_EQ(matched, (std::vector<bool>{true, true, true, false, true}));

    // The second round starts from the same text and overrides after a scene has already been
    // built from them, so it would fail if the first load had used them up.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(load(scene, &error, o)) << error;
        Probe& a = probe("A");
        EXPECT_EQ(a.speed, 8.5f);
        EXPECT_EQ(a.count, 5);  // untouched
        EXPECT_EQ(a.target.get(), t->scene().find("B"));
        // The file sets peer to "A", so an empty reference can come only from the null override.
        EXPECT_FALSE(a.peer);
        // The override was in place before the component was enabled, not patched in afterwards.
        EXPECT_EQ(a.speedAtEnable, 8.5f);
        // Assets are looked up by kind and name; the cast relies on the kind "template" being
        // asked for.
        auto* tpl = static_cast<Template*>(t->scene().findAsset("template", "Ball"));
        ASSERT_NE(tpl, nullptr);
        EXPECT_EQ(t->scene().instantiate(*tpl, {}, Quat::identity()).getComponent<Probe>()->count, 4);
    }
}

// The scene is valid as it stands: D's two lists have one entry each, and Boss is there for Ruled
// to find. Each failure therefore comes from the override, and the message must quote the --set
// text in place of a path into the file.
TEST_F(Fixture, BadOverridesNameThemselves) {
    const char* scene = R"({"objects": [{"name": "A", "components": {"Probe": {}}}, {"name": "B"},
                                        {"name": "C", "components": {"Needy": {"must": "A", "many": ["A"]}}},
                                        {"name": "Boss", "components": {"Probe": {}}},
                                        {"name": "D", "components": {"Ruled": {"a": [1], "b": [2]}}}]})";
    // Where the fault lies inside a list value, the index follows the quoted text:
    // quotas=[1,2,300] is reported at [2], the third entry.
    const std::pair<const char*, const char*> cases[] = {
        {"A/Probe.speed=\"fast\"", "t.json: --set A/Probe.speed=\"fast\": expected a number"},
        {"A/Probe.speed=[1,", "t.json: --set A/Probe.speed=[1,: malformed JSON value: syntax error while parsing "
                              "value - unexpected end of input; expected '[', '{', or a literal"},
        {"A/Probe.sped=1", "t.json: --set A/Probe.sped=1: unknown field 'sped' of Probe"},
        {"A/Prob.speed=1", "t.json: --set A/Prob.speed=1: unknown component 'Prob'"},
        {"B/Probe.speed=1", "t.json: --set B/Probe.speed=1: object 'B' has no component Probe"},
        {"A/Probe.target=\"Z\"", "t.json: --set A/Probe.target=\"Z\": no object named 'Z'"},
        {"C/Needy.must=null", "t.json: --set C/Needy.must=null: required field 'must' is empty"},
        {"A/Probe.speed=1e400", "t.json: --set A/Probe.speed=1e400: malformed JSON value: number overflow parsing '1e400'"},
        {"A/Probe.levels=[-1e999]", "t.json: --set A/Probe.levels=[-1e999]: malformed JSON value: number overflow "
                                    "parsing '-1e999'"},
        {"A/Probe.levels=[[[[1]]]]", "t.json: --set A/Probe.levels=[[[[1]]]]: [0]: expected an integer"},
        {"A/Probe.slots=2147483647", "t.json: --set A/Probe.slots=2147483647: slots must be in 0..100, got 2147483647"},
        {"A/Probe.quotas=[1,2,300]", "t.json: --set A/Probe.quotas=[1,2,300]: [2]: quotas must be in 0..100, got 300"},
        {"A/Probe.speed=1e39", "t.json: --set A/Probe.speed=1e39: number out of range for a 32-bit float"},
        {"A/Probe.onHit=[{\"target\":\"A\",\"target\":\"A\"}]",
         "t.json: --set A/Probe.onHit=[{\"target\":\"A\",\"target\":\"A\"}]: malformed JSON value: duplicate key "
         "'target'"},
        // The rule's place is the field the --set changed, not its partner in the file.
        {"D/Ruled.b=[1,2,3]", "t.json: --set D/Ruled.b=[1,2,3]: a and b must be as long"},
    };
    // One override per load, so that no row's error can hide another's.
    for (auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(load(scene, &error, {override_(text)})) << text;
        EXPECT_EQ(error, message);
    }
}

// Text the JSON library would misread: it stops at a NUL (and would load what comes before
// it) and takes UTF-16 for a syntax error. A UTF-8 byte order mark is skipped.
TEST_F(Fixture, EncodingsAndNulBytes) {
    // Widens each ASCII byte to two by adding a zero byte, in front for big-endian and behind for
    // little-endian. Such text is full of NUL bytes, so the loader has to recognise UTF-16 before
    // it complains about a NUL, or the message would mislead.
    auto utf16 = [](const std::string& s, bool bigEndian, bool mark) {
        std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (char c : s) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    // This text is 28 characters long, which puts a NUL added after it at column 29.
    const std::string scene = R"({"objects": [{"name": "A"}]})";
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // nullptr: loads
    };
    const Case cases[] = {
        {"NUL then garbage", scene + '\0' + "garbage", "t.json:1:29: NUL byte (a text file holds none)"},
        {"NUL on a later line", std::string("{\"objects\":\n [\0]}", 17), "t.json:2:3: NUL byte (a text file holds none)"},
        {"NUL in a string", R"({"objects": [{"name": "A)" + std::string(1, '\0') + R"("}]})",
         "t.json:1:25: NUL byte (a text file holds none)"},
        {"UTF-16 little-endian", utf16(scene, false, false), "t.json: file is UTF-16: save it as UTF-8"},
        {"UTF-16 big-endian", utf16(scene, true, false), "t.json: file is UTF-16: save it as UTF-8"},
        {"UTF-16 with its mark", utf16(scene, false, true), "t.json: file is UTF-16: save it as UTF-8"},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF" + scene, nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        // A row without a message must load, so one comparison covers both kinds of row.
        EXPECT_EQ(load(c.text, &error), c.message == nullptr) << c.what;
        if (c.message) {
            EXPECT_EQ(error, c.message) << c.what;
        }
    }
}

// A list field holds at most kMaxListEntries entries and a string field kMaxStringBytes bytes,
// from the file and from --set alike.
TEST_F(Fixture, ListsAndStringsHaveAnUpperBound) {
    // Writes a JSON list of n equal entries: three of them give [7,7,7], and none gives [].
    auto list = [](size_t n, const std::string& entry = "7") {
        std::string s = "[";
        for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + entry;
        return s + "]";
    };
    // The bound applies to the content, so the two quotes are not part of n.
    auto text = [](size_t n) { return "\"" + std::string(n, 'x') + "\""; };
    // The problem is stored without its place, since each row is tried twice and the place is a
    // path in the file the first time and the --set text the second.
    struct Case {
        std::string field, value;
        const char* problem;  // nullptr: loads
    };
    // Bounds are tried at the limit and one past it, where an off-by-one would show. The messages
    // spell out 1024 and 4096, so changing a constant means changing these rows. The targets row
    // uses null entries so that no object has to be found.
    const Case cases[] = {
        {"levels", list(kMaxListEntries), nullptr},
        {"levels", list(kMaxListEntries + 1), "a list of at most 1024 entries, got 1025"},
        {"targets", list(kMaxListEntries + 1, "null"), "a list of at most 1024 entries, got 1025"},
        {"label", text(kMaxStringBytes), nullptr},
        {"label", text(kMaxStringBytes + 1), "a string of at most 4096 bytes, got 4097"},
        {"onHit", list(kMaxListEntries, R"({"target": "A", "component": "Probe", "method": "hit"})"), nullptr},
        {"onHit", list(kMaxListEntries + 1, R"({"target": "A", "component": "Probe", "method": "hit"})"),
         "a list of at most 1024 entries, got 1025"},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::string scene =
            R"({"objects": [{"name": "A", "components": {"Probe": {")" + c.field + "\": " + c.value + "}}}]}";
        // Prints the length and not the value, which can run to thousands of characters.
        EXPECT_EQ(load(scene, &error), c.problem == nullptr) << c.field << " " << c.value.size();
        if (c.problem) {
            EXPECT_EQ(error, "t.json: /objects/0/components/Probe/" + c.field + ": " + c.problem);
        }
        const std::string set = "A/Probe." + c.field + "=" + c.value;
        // Here the Probe is authored empty, so the long value reaches the field through the
        // override alone.
        EXPECT_EQ(load(R"({"objects": [{"name": "A", "components": {"Probe": {}}}]})", &error, {override_(set.c_str())}),
                  c.problem == nullptr);
        if (c.problem) {
            EXPECT_EQ(error, "t.json: --set " + set + ": " + c.problem);
        }
    }
}

// Nesting beyond the bound is refused where it goes too deep, before anything recurses over it:
// a chain of children, a deep field value in the file, and one given by --set.
TEST_F(Fixture, DeepNestingIsRefusedBeforeItIsWalked) {
    // Far past the bound on purpose: code that recursed once per level before checking would risk
    // running out of stack here.
    constexpr int kDeep = 100000;
    std::string children = R"({"objects": [)";
    for (int i = 0; i < kDeep; ++i) children += R"({"name": "n", "children": [)";
    for (int i = 0; i < kDeep; ++i) children += "]}";
    children += "]}";
    std::string value = R"({"objects": [{"name": "A", "components": {"Probe": {"levels": )" + std::string(kDeep, '[') +
                        std::string(kDeep, ']') + "}}}]}";
    std::string error;
    EXPECT_FALSE(load(children, &error));
    // The opening text is 13 characters and opens 2 levels; each further object is 27 characters
    // and opens 2 more. After 127 objects the depth is 2 + 254 = 256, so the next brace is the
    // first one too many, at column 13 + 3429 + 1 = 3443.
    EXPECT_EQ(error, "t.json:1:" + std::to_string(13 + 27 * 127 + 1) + ": nested deeper than 256 levels");
    EXPECT_FALSE(load(value, &error));
    // Only the wording is checked for the deep value, not the column.
    EXPECT_NE(error.find("nested deeper than 256 levels"), std::string::npos) << error;
    const std::string deep = std::string(kDeep, '[') + std::string(kDeep, ']');
    // The value of an override is parsed apart from the file, so it needs the depth check of its
    // own that this load exercises.
    EXPECT_FALSE(load(R"({"objects": [{"name": "A", "components": {"Probe": {}}}]})", &error,
                      {override_(("A/Probe.levels=" + deep).c_str())}));
    EXPECT_NE(error.find("malformed JSON value: nested deeper than 256 levels"), std::string::npos);
    // At the bound itself a scene loads: 127 objects deep (each is an object and a list).
    std::string ok = R"({"objects": [)";
    // The root object and its list make 2 levels and the 127 objects 254, exactly 256. One more
    // object would be refused, as above.
    for (int i = 0; i < 127; ++i) ok += R"({"name": "n", "children": [)";
    for (int i = 0; i < 127; ++i) ok += "]}";
    EXPECT_TRUE(load(ok + "]}", &error)) << error;
    // The count takes in nested objects as well as roots. All of them are named "n", which is
    // allowed as long as nothing refers to that name.
    EXPECT_EQ(t->scene().objects().size(), 127u);
}

}  // namespace
