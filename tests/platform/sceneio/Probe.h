/*
 * Components that tests place in scenes to see what the loader does with them, and an engine
 * wrapper to run it. registerProbes must run before a scene naming these components is loaded,
 * since the names it adds are the keys the scene text uses. From each static reflect the loader
 * learns which JSON key fills which member and which checks go with it. Harness owns the engine
 * and, after recordTrace, gathers its trace events for a test to read.
 */
#pragma once
// Components that expose one field of every kind the loader reads, and record what they saw
// when they were enabled, so tests can tell whether fields were set first.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"
#include "platform/ui/Widgets.h"

namespace swish::test {

// A scene writes the number, not the name: "mode": 1 gives B.
enum class Mode : int32_t { A = 0, B = 1 };

class Probe final : public Component {
public:
    explicit Probe(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<Probe>& b) {
        b.field("speed", &Probe::speed);
        b.field("count", &Probe::count);
        b.field("flag", &Probe::flag);
        b.field("label", &Probe::label);
        b.field("mode", &Probe::mode);
        b.field("size", &Probe::size);
        b.field("point", &Probe::point);
        b.field("tint", &Probe::tint);
        b.field("points", &Probe::points);
        b.field("levels", &Probe::levels);
        b.field("target", &Probe::target);
        b.field("targets", &Probe::targets);
        // The scene gives an object's name; the loader then looks for a Probe on that object and
        // refuses one that has none.
        b.field("peer", &Probe::peer);
        // The key is a C++ keyword, so the member needs another name.
        b.field("template", &Probe::templateRef);
        b.field("mixer", &Probe::mixer);
        b.field("material", &Probe::material);
        b.field("clip", &Probe::clip);
        b.field("onHit", &Probe::onHit);
        b.field("onLevel", &Probe::onLevel);
        // Both ends are allowed. For the list below, each entry is held to the range: [100, -1] is
        // refused at index 1.
        b.field("slots", &Probe::slots).range(0, 100);
        b.field("quotas", &Probe::quotas).range(0, 100);
        b.field("gain", &Probe::gain).range(-1, 0.5);
        b.method("hit", &Probe::hit);
        b.method("setLevel", &Probe::setLevel);
    }
    void onEnable() override {
        ++enables;
        // Copied at this moment, because the live fields look the same later whether they were set
        // before or after enabling.
        speedAtEnable = speed;
        targetSetAtEnable = bool(target);
    }
    void hit() { ++hits; }
    void setLevel(float v) { level = v; }

    float speed = 1;
    int32_t count = 0;
    bool flag = false;
    std::string label;
    Mode mode = Mode::A;
    Vec2 size{};
    Vec3 point{};
    Color tint = Color::white();
    std::vector<Vec3> points;
    std::vector<int32_t> levels;
    Ref<SceneObject> target;
    std::vector<Ref<SceneObject>> targets;
    Ref<Probe> peer;
    Ref<Template> templateRef;
    Ref<AudioMixer> mixer;
    Ref<Material> material;
    Ref<AudioClip> clip;
    Callback onHit;
    FloatCallback onLevel;
    int32_t slots = 0;
    std::vector<int32_t> quotas;
    float gain = 0;

    int enables = 0, hits = 0;
    // The -1 differs from speed's default of 1, which tells "not enabled" from "enabled before its
    // fields were set".
    float level = 0, speedAtEnable = -1;
    bool targetSetAtEnable = false;
};

// A component whose references the scene must fill.
class Needy final : public Component {
public:
    explicit Needy(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<Needy>& b) {
        // Required means present, not null and, for a list, not empty.
        b.field("must", &Needy::must).required();
        b.field("many", &Needy::many).required();
        b.field("maybe", &Needy::maybe);
    }
    Ref<Probe> must;
    std::vector<Ref<SceneObject>> many;
    Ref<SceneObject> maybe;
};

// A component with load-time rules: two tables of one length, and an object it finds by name.
class Ruled final : public Component {
public:
    explicit Ruled(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<Ruled>& b) {
        b.field("a", &Ruled::a);
        b.field("b", &Ruled::b);
        b.field("holder", &Ruled::holder);
        // Works on the authored JSON, so it can refuse a scene before a Ruled exists. If either
        // list is left out there is nothing to compare and the rule passes.
        b.rule([](const AuthoredComponent& c, const RefResolver&) -> std::optional<RuleError> {
            const json* x = c.field("a");
            const json* y = c.field("b");
            if (!x || !y || x->size() == y->size()) return std::nullopt;
            return RuleError{{"a", "b"}, "a and b must be as long"};
        });
        b.findsObject("Boss", "Probe");
        // The field is a plain object reference, so its type alone would not demand a Needy there.
        b.fieldObjectCarries("holder", "Needy");
    }
    std::vector<int32_t> a, b;
    Ref<SceneObject> holder;
};

// An engine that keeps its trace in memory; game components are left out on purpose so that
// these tests depend on the engine alone.
struct Harness {
    explicit Harness(std::unique_ptr<Engine> e) : engine(std::move(e)) {}
    void recordTrace() {
        // The sink holds this, so a Harness must stay where it is once recording has begun.
        engine->trace().setSink([this](const nlohmann::json& j) { events.push_back(j); });
    }
    Engine& operator*() { return *engine; }
    Engine* operator->() { return engine.get(); }
    std::unique_ptr<Engine> engine;
    std::vector<nlohmann::json> events;
};

inline void registerProbes(ComponentRegistry& r) {
    r.add<Probe>("Probe");
    r.add<Needy>("Needy");
    r.add<Ruled>("Ruled");
}

}  // namespace swish::test
