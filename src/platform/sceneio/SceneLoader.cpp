/*
 * Turns scene JSON into a checked SceneDef, and a SceneDef into live assets and objects.
 * compileScene runs one Compiler through three passes: read fills the definition and an index of
 * object names and assets, applyOverrides replaces field values, and checkValues tests fields and
 * rules against the finished index. The first problem found in a pass is thrown as a Failure and
 * comes back as one error text. buildScene adds the assets, then creates the object trees, and
 * applies field values last, so a reference may name an object that comes later in the file.
 * Template builders keep the definition and the scene's name map through a shared Links.
 */
#include "platform/sceneio/SceneLoader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <unordered_set>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Material.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/sceneio/JsonText.h"
#include "platform/ui/Widgets.h"

namespace swish {

// Splits at the first '=', then at the last '/' before it, then at the first '.' after that slash.
// So "A/B/Comp.size=[1,2]" gives object "A/B", component "Comp", field "size" and value "[1,2]";
// the value may itself hold '=', '/' or '.'. Whether the names exist and the value parses is left
// to applyOverrides. `out` is not touched on failure.
bool parseFieldOverride(std::string_view text, FieldOverride& out, std::string& error) {
    // Set before any test so that each early return below already carries the message; cleared
    // again on success.
    error = "expected OBJ/COMP.FIELD=JSON, got '" + std::string(text) + "'";
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view lhs = text.substr(0, eq);
    const size_t slash = lhs.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return false;
    const std::string_view compField = lhs.substr(slash + 1);
    const size_t dot = compField.find('.');
    // Refuses an empty component or field name: "A/.size=1" has its dot at 0, and "A/Comp.=1" has
    // nothing after the dot.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == compField.size()) return false;
    if (eq + 1 == text.size()) return false;
    out.object = lhs.substr(0, slash);
    out.component = compField.substr(0, dot);
    out.field = compField.substr(dot + 1);
    out.valueText = text.substr(eq + 1);
    out.text = text;
    error.clear();
    return true;
}

namespace {

// Carries a problem out of any depth of the Compiler's recursion to the catch in compileScene.
// `path` is a JSON pointer, or "--set ..." for an override; an empty one means the whole document.
struct Failure {
    std::string path, problem;
};
[[noreturn]] void fail(std::string path, std::string problem) { throw Failure{std::move(path), std::move(problem)}; }

// Field readers report positions inside a value as leading "[i]: "; those become path segments.
[[noreturn]] void failField(std::string path, std::string problem) {
    // Only a JSON pointer can take more segments. A "--set ..." path stays as typed, and the "[i]:
    // " stays in the problem text.
    const bool pointer = !path.empty() && path[0] == '/';
    // Moves one index per turn, outermost first: "/a/b" with "[2]: [0]: expected a number" ends as
    // "/a/b/2/0" with "expected a number". Text such as "[]: " or "[x]: " is not an index and ends
    // the loop unchanged.
    while (pointer && problem.size() > 3 && problem[0] == '[') {
        const size_t close = problem.find("]: ");
        if (close == std::string::npos || close == 1 ||
            problem.find_first_not_of("0123456789", 1) != close)
            break;
        path += "/" + problem.substr(1, close - 1);
        problem = problem.substr(close + 3);
    }
    fail(std::move(path), std::move(problem));
}

// Where a name is visible from: scene objects see the scene; a template's objects see their
// own template and the scene. Template contents are not visible from the scene (it names the
// template as an asset instead).
constexpr int kSceneScope = -1;

// `scope` is kSceneScope or the index of the owning template. `types` gets one entry for each key
// under "components", even when that key holds a list of several components.
struct IndexEntry {
    int scope;
    std::vector<const TypeInfo*> types;
};

// A multimap because object names may repeat, and checks need to know how often. Equal names keep
// their insertion order, so the first visible entry is the first one read. The transparent compare
// lets a string_view be looked up without making a string.
struct Index {
    std::multimap<std::string, IndexEntry, std::less<>> objects;
    std::map<std::pair<std::string, std::string>, int> assets;  // (kind, name)
};

// Answers field checks and rules from the index while no object has been built yet, so object and
// asset return null and only counts, types and existence carry information. One resolver serves
// one scope.
class CheckResolver final : public RefResolver {
public:
    CheckResolver(const Index& ix, Engine& e, int scope) : ix_(ix), engine_(e), scope_(scope) {}
    // With a name used once in the scene and once in template 0, a check inside template 0 counts
    // 2, while a check from the scene or from template 1 counts 1.
    int countObjects(std::string_view name) const override {
        int n = 0;
        auto [a, b] = ix_.objects.equal_range(name);
        for (auto it = a; it != b; ++it)
            if (visible(it->second)) ++n;
        return n;
    }
    // Several objects may share the name; the types come from the first visible one, which is also
    // the one BuildResolver picks later.
    std::vector<const TypeInfo*> componentTypesOn(std::string_view name) const override {
        auto [a, b] = ix_.objects.equal_range(name);
        for (auto it = a; it != b; ++it)
            if (visible(it->second)) return it->second.types;
        return {};
    }
    SceneObject* object(std::string_view) const override { return nullptr; }
    Asset* asset(std::string_view, std::string_view) const override { return nullptr; }
    bool assetExists(std::string_view kind, std::string_view name) const override {
        // The index knows only assets declared in the scene text. Audio clips are not declared
        // there, so the audio system is asked.
        if (kind == AudioClip::kKind) return engine_.audio().clip(name) != nullptr;
        return ix_.assets.count({std::string(kind), std::string(name)}) > 0;
    }

private:
    bool visible(const IndexEntry& e) const { return e.scope == kSceneScope || e.scope == scope_; }
    const Index& ix_;
    Engine& engine_;
    int scope_;
};

// Decides whether a required field counts as filled. Only null and [] are empty; "", 0, false and
// {} are values.
bool isEmptyValue(const json& v) { return v.is_null() || (v.is_array() && v.empty()); }

// Shows a rule the fields that were written for one component, by name; a field that was left out
// gives nullptr. Holds a reference, so it must not outlive the ComponentDef.
class AuthoredView final : public AuthoredComponent {
public:
    explicit AuthoredView(const ComponentDef& c) : c_(c) {}
    const json* field(std::string_view name) const override {
        const FieldValue* f = find(name);
        return f ? &f->value : nullptr;
    }
    const FieldValue* find(std::string_view name) const {
        for (const FieldValue& f : c_.fields)
            if (f.info->name == name) return &f;
        return nullptr;
    }

private:
    const ComponentDef& c_;
};

// Where a broken rule is reported: the field a --set changed, else the first field named, else
// the component.
std::string rulePath(const ComponentDef& c, const AuthoredView& view, const RuleError& e) {
    std::string first;
    for (const std::string& name : e.fields)
        if (const FieldValue* f = view.find(name)) {
            // Values put in by applyOverrides carry this prefix as their path, and a JSON pointer
            // starts with '/', so the two cannot be confused. An override wins over fields the
            // rule names earlier, as the file alone may have kept the rule.
            if (f->path.compare(0, 6, "--set ") == 0) return f->path;
            if (first.empty()) first = f->path;
        }
    return first.empty() ? c.path : first;
}

// The calls must come in the order read, applyOverrides, checkValues: the later passes look names
// up in the index that read completes. A Failure leaves the definition partly filled.
class Compiler {
public:
    Compiler(Engine& e, SceneDef& out) : engine_(e), reg_(e.registry()), out_(out) {}

    void read(const ordered_json& root) {
        if (!root.is_object()) fail("", "expected a JSON object with \"objects\"");
        // A misspelt section would otherwise be dropped without a word and the scene would come up
        // short.
        for (auto& [k, v] : root.items())
            if (k != "objects" && k != "templates" && k != "mixers" && k != "materials")
                fail(jsonPointerKey(k), "unknown key '" + k + "' (a scene has objects, templates, mixers, materials)");
        if (auto* m = list(root, "mixers", ""))
            for (size_t i = 0; i < m->size(); ++i) readMixer((*m)[i], "/mixers" + jsonPointerIndex(i));
        if (auto* m = list(root, "materials", ""))
            for (size_t i = 0; i < m->size(); ++i) readMaterial((*m)[i], "/materials" + jsonPointerIndex(i));
        // Templates are read before the scene objects whatever the file's order. Their index
        // entries then precede scene entries of the same name, so inside a template the first
        // match is its own object, as it is in BuildResolver.
        if (auto* t = list(root, "templates", "")) {
            out_.templates.resize(t->size());
            for (size_t i = 0; i < t->size(); ++i) {
                const std::string path = "/templates" + jsonPointerIndex(i);
                // The template's index doubles as the scope of its whole tree. The name is
                // declared as an asset only afterwards, since readObject is what fills it in.
                readObject((*t)[i], path, out_.templates[i], int(i));
                addAsset(Template::kKind, out_.templates[i].name, path + "/name");
            }
        }
        if (auto* o = list(root, "objects", "")) {
            out_.objects.resize(o->size());
            for (size_t i = 0; i < o->size(); ++i)
                readObject((*o)[i], "/objects" + jsonPointerIndex(i), out_.objects[i], kSceneScope);
        }
    }

    // Overrides apply in the order given, so the last one for a field wins. One whose object name
    // occurs nowhere is skipped, before its component, field or value is looked at, and is left
    // false in `matched` for the caller to judge.
    void applyOverrides(const std::vector<FieldOverride>& overrides, std::vector<bool>* matched) {
        if (matched) matched->assign(overrides.size(), false);
        for (size_t k = 0; k < overrides.size(); ++k) {
            const FieldOverride& ov = overrides[k];
            // One override reaches every object of that name, in the scene and in templates,
            // nested ones included. The scope travels along because the same reference may resolve
            // in one place and not in another.
            std::vector<std::pair<ObjectDef*, int>> targets;
            for (auto& o : out_.objects) collect(o, ov.object, kSceneScope, targets);
            for (size_t t = 0; t < out_.templates.size(); ++t) collect(out_.templates[t], ov.object, int(t), targets);
            if (targets.empty()) continue;
            if (matched) (*matched)[k] = true;
            const std::string where = "--set " + ov.text;
            json value;
            std::string problem;
            if (!parseJsonValue(ov.valueText, value, problem)) fail(where, "malformed JSON value: " + problem);
            const TypeInfo* type = reg_.find(ov.component);
            if (!type) fail(where, "unknown component '" + ov.component + "'");
            const FieldInfo* field = type->field(ov.field);
            if (!field) fail(where, "unknown field '" + ov.field + "' of " + type->name);
            // Targets without the component are passed over; it is an error only if none of them
            // has it.
            bool any = false;
            for (auto& [obj, scope] : targets)
                for (ComponentDef& c : obj->components) {
                    if (c.type != type) continue;
                    any = true;
                    if (auto err = field->check(value, CheckResolver(ix_, engine_, scope))) fail(where, *err);
                    if (field->required && isEmptyValue(value))
                        fail(where, "required field '" + field->name + "' is empty");
                    // The override's text takes the place of the JSON pointer, so a later problem
                    // with this value names the --set rather than the file.
                    FieldValue fv{field, value, where};
                    // An existing value is replaced where it stands and a new one goes to the end,
                    // which matters because applyFields applies fields in this order.
                    auto it = std::find_if(c.fields.begin(), c.fields.end(),
                                           [&](const FieldValue& f) { return f.info == field; });
                    if (it != c.fields.end()) *it = std::move(fv);
                    else c.fields.push_back(std::move(fv));
                }
            if (!any) fail(where, "object '" + ov.object + "' has no component " + type->name);
        }
    }

    // Runs after the overrides, so a file value that was replaced is never checked, and an
    // override can mend a bad one.
    void checkValues() {
        for (size_t t = 0; t < out_.templates.size(); ++t) checkObject(out_.templates[t], int(t));
        for (auto& o : out_.objects) checkObject(o, kSceneScope);
    }

private:
    static void collect(ObjectDef& o, const std::string& name, int scope, std::vector<std::pair<ObjectDef*, int>>& out) {
        if (o.name == name) out.emplace_back(&o, scope);
        for (auto& c : o.children) collect(c, name, scope, out);
    }

    // An optional list member; nullptr when absent.
    static const ordered_json* list(const ordered_json& j, const char* key, const std::string& path) {
        auto it = j.find(key);
        if (it == j.end()) return nullptr;
        // Only a missing key counts as absent; an explicit null is refused.
        if (!it->is_array()) fail(path + "/" + key, "expected a list");
        return &*it;
    }
    static std::string readName(const ordered_json& j, const std::string& path) {
        auto it = j.find("name");
        if (it == j.end()) fail(path, "missing \"name\"");
        if (!it->is_string()) fail(path + "/name", "expected a string");
        return it->get<std::string>();
    }
    static void checkKeys(const ordered_json& j, const std::string& path, std::initializer_list<const char*> keys,
                          const char* what) {
        for (auto& [k, v] : j.items()) {
            bool known = false;
            for (const char* key : keys) known = known || k == key;
            if (!known) fail(path + jsonPointerKey(k), "unknown key '" + k + "' (" + what + ")");
        }
    }
    // JSON numbers are held as doubles, so 1e39 parses but exceeds FLT_MAX (about 3.4e38). The
    // negated comparison also refuses NaN. Integers need no test: the largest 64-bit one is about
    // 1.8e19.
    static void checkFloatRange(const ordered_json& j, const std::string& path) {
        if (j.is_number_float() && !(std::fabs(j.get<double>()) <= FLT_MAX))
            fail(path, "number out of range for a 32-bit float");
    }
    static float readNumber(const ordered_json& j, const std::string& path) {
        if (!j.is_number()) fail(path, "expected a number");
        checkFloatRange(j, path);
        return j.get<float>();
    }
    // A missing key leaves `out` as it was, so the definition's own default stands.
    static void readVec3(const ordered_json& j, const char* key, const std::string& path, Vec3& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        const ordered_json& v = *it;
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            fail(path + "/" + key, "expected [x, y, z]");
        for (size_t i = 0; i < 3; ++i) checkFloatRange(v[i], path + "/" + key + jsonPointerIndex(i));
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    // Names are unique within a kind, not across kinds: a material and a mixer may share one.
    void addAsset(const char* kind, const std::string& name, const std::string& path) {
        if (!ix_.assets.emplace(std::make_pair(std::string(kind), name), 1).second)
            fail(path, std::string("a ") + kind + " named '" + name + "' is already declared");
    }

    // Fills `d` and indexes it, then recurses with the same scope. The recursion is bounded by
    // kMaxJsonDepth, as each generation of children takes two levels of JSON, the list and the
    // object.
    void readObject(const ordered_json& j, const std::string& path, ObjectDef& d, int scope) {
        if (!j.is_object()) fail(path, "expected an object");
        checkKeys(j, path, {"name", "tag", "active", "position", "rotation", "scale", "components", "children"},
                  "an object has name, tag, active, position, rotation, scale, components, children");
        d.path = path;
        d.name = readName(j, path);
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) fail(path + "/tag", "expected a string");
            d.tag = it->get<std::string>();
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) fail(path + "/active", "expected a boolean");
            d.active = it->get<bool>();
        }
        readVec3(j, "position", path, d.position);
        readVec3(j, "rotation", path, d.rotation);
        readVec3(j, "scale", path, d.scale);
        IndexEntry entry{scope, {}};
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_object()) fail(path + "/components", "expected an object: component type -> field values");
            for (auto& [typeName, v] : it->items()) {
                const std::string cpath = path + "/components" + jsonPointerKey(typeName);
                const TypeInfo* type = reg_.find(typeName);
                if (!type) fail(cpath, "unknown component '" + typeName + "'");
                if (v.is_object()) {
                    // A single component is written as an object and gets the path
                    // ".../components/T"; several of one type are written as a list and get
                    // ".../components/T/0", "/1" and so on. An empty list is refused below.
                    readComponent(v, cpath, type, d.components.emplace_back());
                } else if (v.is_array() && !v.empty()) {
                    for (size_t i = 0; i < v.size(); ++i) {
                        const std::string ipath = cpath + jsonPointerIndex(i);
                        if (!v[i].is_object()) fail(ipath, "expected an object of field values");
                        readComponent(v[i], ipath, type, d.components.emplace_back());
                    }
                } else {
                    fail(cpath, "expected an object of field values, or a list of them");
                }
                entry.types.push_back(type);
            }
        }
        // Indexed before its children, the same parent-first order in which createTree records
        // names, so the first object of a name is the same one when checking and when building.
        ix_.objects.emplace(d.name, std::move(entry));
        if (auto* c = list(j, "children", path)) {
            d.children.resize(c->size());
            for (size_t i = 0; i < c->size(); ++i)
                readObject((*c)[i], path + "/children" + jsonPointerIndex(i), d.children[i], scope);
        }
    }

    // Only field names are checked here. Values are stored as they are, because the index is still
    // incomplete and an override may yet replace them.
    static void readComponent(const ordered_json& j, const std::string& path, const TypeInfo* type, ComponentDef& c) {
        c.type = type;
        c.path = path;
        for (auto& [k, v] : j.items()) {
            const FieldInfo* f = type->field(k);
            if (!f) fail(path + jsonPointerKey(k), "unknown field '" + k + "' of " + type->name);
            c.fields.push_back({f, json(v), path + jsonPointerKey(k)});
        }
    }

    void readMixer(const ordered_json& j, const std::string& path) {
        if (!j.is_object()) fail(path, "expected an object");
        checkKeys(j, path, {"name", "groups", "parameters"}, "a mixer has name, groups, parameters");
        MixerDef m;
        m.name = readName(j, path);
        addAsset(AudioMixer::kKind, m.name, path + "/name");
        std::unordered_set<std::string> groupNames, paramNames;
        auto hasGroup = [&](const std::string& g) { return groupNames.count(g) > 0; };
        if (auto* groups = list(j, "groups", path))
            for (size_t i = 0; i < groups->size(); ++i) {
                const ordered_json& g = (*groups)[i];
                const std::string gpath = path + "/groups" + jsonPointerIndex(i);
                if (!g.is_object()) fail(gpath, "expected an object");
                checkKeys(g, gpath, {"name", "parent", "db"}, "a group has name, parent, db");
                MixerDef::Group grp;
                grp.name = readName(g, gpath);
                if (hasGroup(grp.name)) fail(gpath + "/name", "a group named '" + grp.name + "' is already declared");
                if (auto it = g.find("parent"); it != g.end()) {
                    if (!it->is_string()) fail(gpath + "/parent", "expected a string");
                    grp.parent = it->get<std::string>();
                    // A group's own name is added to groupNames only after this test, so a group
                    // cannot be its own parent and cycles cannot form. It also means buildScene
                    // can add groups in list order with the parent already there.
                    if (!hasGroup(grp.parent))
                        fail(gpath + "/parent", "no group named '" + grp.parent + "' declared before this one");
                }
                if (auto it = g.find("db"); it != g.end()) grp.db = readNumber(*it, gpath + "/db");
                groupNames.insert(grp.name);
                m.groups.push_back(std::move(grp));
            }
        // Read after the groups even if the file lists them first, so a parameter may name any
        // group of its mixer.
        if (auto* params = list(j, "parameters", path))
            for (size_t i = 0; i < params->size(); ++i) {
                const ordered_json& p = (*params)[i];
                const std::string ppath = path + "/parameters" + jsonPointerIndex(i);
                if (!p.is_object()) fail(ppath, "expected an object");
                checkKeys(p, ppath, {"name", "group"}, "a parameter has name, group");
                MixerDef::Parameter prm;
                prm.name = readName(p, ppath);
                if (!paramNames.insert(prm.name).second)
                    fail(ppath + "/name", "a parameter named '" + prm.name + "' is already declared");
                auto it = p.find("group");
                if (it == p.end()) fail(ppath, "missing \"group\"");
                if (!it->is_string()) fail(ppath + "/group", "expected a string");
                prm.group = it->get<std::string>();
                if (!hasGroup(prm.group)) fail(ppath + "/group", "no group named '" + prm.group + "'");
                m.parameters.push_back(std::move(prm));
            }
        out_.mixers.push_back(std::move(m));
    }

    void readMaterial(const ordered_json& j, const std::string& path) {
        if (!j.is_object()) fail(path, "expected an object");
        checkKeys(j, path, {"name", "color", "floats"}, "a material has name, color, floats");
        MaterialDef m;
        m.name = readName(j, path);
        addAsset(Material::kKind, m.name, path + "/name");
        if (auto it = j.find("color"); it != j.end()) {
            const ordered_json& c = *it;
            if (!c.is_array() || c.size() != 4 || !std::all_of(c.begin(), c.end(), [](auto& x) { return x.is_number(); }))
                fail(path + "/color", "expected [r, g, b, a]");
            for (size_t i = 0; i < 4; ++i) checkFloatRange(c[i], path + "/color" + jsonPointerIndex(i));
            m.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
        }
        if (auto it = j.find("floats"); it != j.end()) {
            if (!it->is_object()) fail(path + "/floats", "expected an object: property -> number");
            for (auto& [k, v] : it->items()) m.floats.emplace_back(k, readNumber(v, path + "/floats" + jsonPointerKey(k)));
        }
        out_.materials.push_back(std::move(m));
    }

    // For each component, values are checked first, then required fields, then rules. A rule
    // therefore sees only values that passed their own check, with the required ones present.
    void checkObject(const ObjectDef& o, int scope) {
        const CheckResolver r(ix_, engine_, scope);
        for (const ComponentDef& c : o.components) {
            for (const FieldValue& f : c.fields)
                if (auto err = f.info->check(f.value, r)) failField(f.path, *err);
            for (const FieldInfo& fi : c.type->fields) {
                if (!fi.required) continue;
                auto it = std::find_if(c.fields.begin(), c.fields.end(), [&](const FieldValue& f) { return f.info == &fi; });
                if (it == c.fields.end()) fail(c.path, "required field '" + fi.name + "' is not set");
                if (isEmptyValue(it->value)) fail(it->path, "required field '" + fi.name + "' is empty");
            }
            const AuthoredView view(c);
            for (const TypeRule& rule : c.type->rules)
                if (auto e = rule(view, r)) failField(rulePath(c, view, *e), e->problem);
        }
        for (const ObjectDef& child : o.children) checkObject(child, scope);
    }

    Engine& engine_;
    const ComponentRegistry& reg_;
    SceneDef& out_;
    Index ix_;
};

// --- building ------------------------------------------------------------------------------

using NameMap = std::map<std::string, Ref<SceneObject>, std::less<>>;

// Shared by a built scene and the builders of its templates.
struct Links {
    // Template builders read the definition long after buildScene has returned; sharing it here
    // keeps it alive for as long as one of them exists.
    std::shared_ptr<const SceneDef> def;
    NameMap scene;  // first object of each name, as built
};

// Resolves names to live objects and assets while fields are applied. It does not repeat the
// checks made on the definition: the count says only whether a name resolves, and no component
// types are given.
class BuildResolver final : public RefResolver {
public:
    BuildResolver(Engine& e, const NameMap* local, const NameMap& scene) : engine_(e), local_(local), scene_(scene) {}
    int countObjects(std::string_view name) const override { return object(name) ? 1 : 0; }
    std::vector<const TypeInfo*> componentTypesOn(std::string_view) const override { return {}; }
    SceneObject* object(std::string_view name) const override {
        // The copy's own objects come first, so a reference inside a template stays within its
        // copy even when the scene has an object of that name. `local_` is null while the scene
        // itself is built.
        if (local_)
            if (auto it = local_->find(name); it != local_->end()) return it->second.get();
        auto it = scene_.find(name);
        return it == scene_.end() ? nullptr : it->second.get();
    }
    Asset* asset(std::string_view kind, std::string_view name) const override {
        if (kind == AudioClip::kKind) return engine_.audio().clip(name);
        return engine_.scene().findAsset(kind, name);
    }
    bool assetExists(std::string_view kind, std::string_view name) const override { return asset(kind, name); }

private:
    Engine& engine_;
    const NameMap* local_;
    const NameMap& scene_;
};

using Built = std::vector<std::pair<const ComponentDef*, Component*>>;

// Creates objects and components, parent first, but applies no field values: it notes each
// component with its definition in `built` for applyFields. Those pointers lead into the SceneDef,
// which must outlive the list.
SceneObject& createTree(Engine& e, const ObjectDef& d, SceneObject* parent, Built& built, NameMap& names) {
    SceneObject& o = e.scene().create(d.name, parent);
    o.setTag(d.tag);
    o.setLocalPosition(d.position);
    o.setLocalEulerAngles(d.rotation);
    o.setLocalScale(d.scale);
    if (!d.active) o.setAuthoredActive(false);
    // emplace does not overwrite, so with a repeated name the first object created keeps it.
    names.emplace(d.name, Ref<SceneObject>(o));
    for (const ComponentDef& c : d.components) built.emplace_back(&c, &c.type->add(o));
    for (const ObjectDef& child : d.children) createTree(e, child, &o, built, names);
    return o;
}

// Must run once the whole tree exists, since a value may refer to an object created after its
// component. Fields that were not written are not touched.
void applyFields(const Built& built, const RefResolver& r) {
    for (auto& [def, comp] : built)
        for (const FieldValue& f : def->fields) f.info->apply(*comp, f.value, r);
}

// The name map is new for each copy, so two copies of one template never link to each other, and
// their objects are not added to the scene's map.
SceneObject& buildTemplateCopy(Engine& e, const Links& links, size_t index) {
    NameMap local;
    Built built;
    SceneObject& root = createTree(e, links.def->templates[index], nullptr, built, local);
    applyFields(built, BuildResolver(e, &local, links.scene));
    return root;
}

}  // namespace

// `out` is reset first and may be half filled on failure, so use it only when the result is true.
// `matched` is set only once the text has been read without a problem. Exceptions other than
// Failure pass through.
bool compileScene(Engine& engine, std::string_view text, const std::string& file,
                  const std::vector<FieldOverride>& overrides, SceneDef& out, std::string& error,
                  std::vector<bool>* matched) {
    out = SceneDef{};
    out.file = file;
    ordered_json doc;
    if (!parseJsonText(text, file, doc, error)) return false;
    try {
        Compiler c(engine, out);
        c.read(doc);
        c.applyOverrides(overrides, matched);
        c.checkValues();
    } catch (const Failure& f) {
        error = dataError(file, f.path, f.problem);
        return false;
    }
    return true;
}

// Expects a definition that compileScene accepted; nothing is checked again here.
void buildScene(Engine& engine, std::shared_ptr<const SceneDef> def) {
    auto links = std::make_shared<Links>();
    links->def = std::move(def);
    const SceneDef& d = *links->def;
    Scene& scene = engine.scene();
    // The batch stays open until the field values have been applied, so it spans creation and
    // setup together.
    engine.beginActivationBatch();
    for (const MixerDef& md : d.mixers) {
        auto& m = scene.addAsset<AudioMixer>(md.name, engine);
        for (auto& g : md.groups) m.addGroup(g.name, g.parent, g.db);
        for (auto& p : md.parameters) m.exposeParameter(p.name, p.group);
    }
    for (const MaterialDef& md : d.materials) {
        auto& m = scene.addAsset<Material>(md.name);
        m.color = md.color;
        for (auto& [prop, v] : md.floats) m.setFloat(prop, v);
    }
    // Nothing is built yet; the builder is only stored. It captures the shared Links by value and
    // an index, so it does not depend on this call's locals when it runs later.
    for (size_t i = 0; i < d.templates.size(); ++i)
        scene.addAsset<Template>(d.templates[i].name,
                                 [links, i](Engine& e) -> SceneObject& { return buildTemplateCopy(e, *links, i); });
    Built built;
    // All root trees share one `built` list and one name map, so fields are applied only after the
    // last tree exists and may refer across trees.
    for (const ObjectDef& o : d.objects) createTree(engine, o, nullptr, built, links->scene);
    applyFields(built, BuildResolver(engine, nullptr, links->scene));
    engine.endActivationBatch();
}

}  // namespace swish
