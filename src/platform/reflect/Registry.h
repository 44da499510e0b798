#pragma once
// The component registry: for each component type its name, how to add it to an object, its
// authored fields (name -> member, with a JSON reader that validates before it writes) and the
// methods reachable by name (delayed calls, button clicks, slider handlers). The scene loader,
// delayed calls by name and UI bindings all go through it.
//
//   static void reflect(TypeBuilder<Floor>& b) {
//       b.field("bouncedSound", &Floor::bouncedSound).required();
//       b.method("someCall", &Floor::someCall);
//   }
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflect.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace swish {

class Component;
class SceneObject;
struct TypeInfo;
namespace detail {
template <class T, class Object = SceneObject>
Component& addComponentTo(Object& o);
template <class T, class Object>
T* componentOn(Object* o) {
    return o ? o->template getComponent<T>() : nullptr;
}
}

using json = nlohmann::json;

// Upper bounds on what one authored value may make the game allocate or walk every frame: the
// entries of a list field and the bytes of a string field. Numbers that count things declare
// their own range (TypeBuilder::range).
constexpr size_t kMaxListEntries = 1024;
constexpr size_t kMaxStringBytes = 4096;

// What a field reader may ask of the scene being loaded. During validation nothing is built
// yet: object() returns nullptr and only the counting and type queries answer.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    // Number of objects (scene and templates of this file) carrying this name.
    virtual int countObjects(std::string_view name) const = 0;
    // Types of the components the named (unique) object declares.
    virtual std::vector<const TypeInfo*> componentTypesOn(std::string_view name) const = 0;
    virtual SceneObject* object(std::string_view name) const = 0;
    virtual Asset* asset(std::string_view kind, std::string_view name) const = 0;
    virtual bool assetExists(std::string_view kind, std::string_view name) const = 0;
};

using FieldError = std::optional<std::string>;
namespace detail {
inline FieldError checkRange(const json& j, const std::string& name, double lo, double hi);
}

// FieldTraits<M>: typeName, check(json, resolver) -> error, apply(M&, json, resolver).
template <class M, class Enable = void>
struct FieldTraits;

struct MethodInfo {
    std::string name;
    std::function<void(Component&)> call;          // no-argument form
    std::function<void(Component&, float)> callF;  // float form (slider handlers)
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    bool required = false;
    std::function<FieldError(const json&, const RefResolver&)> check;
    std::function<void(Component&, const json&, const RefResolver&)> apply;
    // True when the field currently holds no reference (for required checks on code-built
    // components); absent for value fields.
    std::function<bool(const Component&)> isEmpty;
};

// What a load-time rule sees of one authored component: its field values as the scene file and
// --set give them, nullptr for a field left at its default.
class AuthoredComponent {
public:
    virtual ~AuthoredComponent() = default;
    virtual const json* field(std::string_view name) const = 0;
};

// A broken rule: the fields it is about (the first one given by --set, else the first, names
// the place in messages; none: the component itself) and what is wrong.
struct RuleError {
    std::vector<std::string> fields;
    std::string problem;
};
// What a component relies on in its scene beyond each field's own type (tables of equal
// length, an object found by name), checked by the loader before anything is built so that a
// scene breaking it is refused instead of crashing the game later.
using TypeRule = std::function<std::optional<RuleError>(const AuthoredComponent&, const RefResolver&)>;

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<std::type_index> bases;
    std::function<Component&(SceneObject&)> add;
    std::vector<FieldInfo> fields;
    std::map<std::string, MethodInfo, std::less<>> methods;
    std::vector<TypeRule> rules;

    const FieldInfo* field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const MethodInfo* method(std::string_view n) const {
        auto it = methods.find(n);
        return it == methods.end() ? nullptr : &it->second;
    }
    bool is(std::type_index t) const {
        if (type == t) return true;
        for (auto& b : bases)
            if (b == t) return true;
        return false;
    }
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M, class C>
    TypeBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "field of another type");
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<M>::typeName();
        f.check = [](const json& j, const RefResolver& r) { return FieldTraits<M>::check(j, r); };
        f.apply = [member](Component& c, const json& j, const RefResolver& r) {
            FieldTraits<M>::apply(static_cast<T&>(c).*member, j, r);
        };
        if constexpr (requires(const M& m) { FieldTraits<M>::isEmpty(m); }) {
            f.isEmpty = [member](const Component& c) {
                return FieldTraits<M>::isEmpty(static_cast<const T&>(c).*member);
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // Marks the field declared last as required: a scene that leaves it empty fails to load.
    TypeBuilder& required() {
        assert(!info_.fields.empty());
        info_.fields.back().required = true;
        return *this;
    }
    // Bounds the field declared last (a number, or each number of a list) to lo..hi: a scene
    // value outside them fails to load, naming the field.
    TypeBuilder& range(double lo, double hi) {
        assert(!info_.fields.empty());
        FieldInfo& f = info_.fields.back();
        f.check = [inner = std::move(f.check), name = f.name, lo, hi](const json& j, const RefResolver& r) {
            if (auto e = inner(j, r)) return e;
            return detail::checkRange(j, name, lo, hi);
        };
        return *this;
    }
    TypeBuilder& method(std::string name, void (T::*fn)()) {
        MethodInfo m;
        m.name = name;
        m.call = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
        info_.methods[name] = std::move(m);
        return *this;
    }
    TypeBuilder& method(std::string name, void (T::*fn)(float)) {
        MethodInfo m;
        m.name = name;
        m.callF = [fn](Component& c, float v) { (static_cast<T&>(c).*fn)(v); };
        info_.methods[name] = std::move(m);
        return *this;
    }
    // A load-time rule (see TypeRule).
    TypeBuilder& rule(TypeRule r) {
        info_.rules.push_back(std::move(r));
        return *this;
    }
    // The component looks up `object` by name at run time and uses its `component` (a
    // registered type name; empty: the object alone).
    TypeBuilder& findsObject(std::string object, std::string component = {}) {
        return rule([object, component, self = info_.name](const AuthoredComponent&,
                                                           const RefResolver& r) -> std::optional<RuleError> {
            if (r.countObjects(object) == 0)
                return RuleError{{}, self + " needs an object named '" + object + "' in the scene"};
            if (component.empty()) return std::nullopt;
            for (const TypeInfo* t : r.componentTypesOn(object))
                if (t->name == component) return std::nullopt;
            return RuleError{{}, self + " needs the object '" + object + "' to carry " + component};
        });
    }
    // The object the field names (when it names one) carries `component`.
    TypeBuilder& fieldObjectCarries(std::string fieldName, std::string component) {
        return rule([fieldName, component](const AuthoredComponent& c,
                                           const RefResolver& r) -> std::optional<RuleError> {
            const json* v = c.field(fieldName);
            if (!v || !v->is_string()) return std::nullopt;
            const std::string target = v->get<std::string>();
            for (const TypeInfo* t : r.componentTypesOn(target))
                if (t->name == component) return std::nullopt;
            return RuleError{{fieldName}, "object '" + target + "' has no " + component + ", which " + fieldName +
                                              " is used through"};
        });
    }
    template <class B>
    TypeBuilder& base() {
        info_.bases.emplace_back(typeid(B));
        return *this;
    }

private:
    TypeInfo& info_;
};

class ComponentRegistry {
public:
    template <class T>
    TypeBuilder<T> add(std::string name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->type = typeid(T);
        info->add = [](SceneObject& o) -> Component& { return detail::addComponentTo<T>(o); };
        TypeInfo* raw = info.get();
        byName_[name] = raw;
        byType_[typeid(T)] = raw;
        infos_.push_back(std::move(info));
        TypeBuilder<T> b(*raw);
        if constexpr (requires(TypeBuilder<T>& tb) { T::reflect(tb); }) T::reflect(b);
        return b;
    }
    const TypeInfo* find(std::string_view name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : it->second;
    }
    const TypeInfo* find(std::type_index t) const {
        auto it = byType_.find(t);
        return it == byType_.end() ? nullptr : it->second;
    }
    std::vector<const TypeInfo*> all() const {
        std::vector<const TypeInfo*> v;
        for (auto& i : infos_) v.push_back(i.get());
        return v;
    }

private:
    std::vector<std::unique_ptr<TypeInfo>> infos_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
};

// ---------------------------------------------------------------------------------------
// Field readers for the value types the engine and the game author.

namespace detail {
inline FieldError expect(bool ok, const char* what) {
    if (ok) return std::nullopt;
    return std::string("expected ") + what;
}
// A JSON number holds a double; one beyond the float range would become an infinity.
inline FieldError checkFloat(const json& j, const char* what = "a number") {
    if (!j.is_number()) return std::string("expected ") + what;
    if (j.is_number_float() && !(std::fabs(j.get<double>()) <= FLT_MAX)) return "number out of range for a 32-bit float";
    return std::nullopt;
}
inline FieldError checkFloats(const json& j, size_t n, const char* what) {
    if (!j.is_array() || j.size() != n) return std::string("expected ") + what;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return std::string("expected ") + what;
        if (auto e = checkFloat(j[i])) return "[" + std::to_string(i) + "]: " + *e;
    }
    return std::nullopt;
}
inline std::string boundText(double v) {
    std::string s = json(v).dump();
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}
// Numbers only: other values have been refused by the field's own check.
inline FieldError checkRange(const json& j, const std::string& name, double lo, double hi) {
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            if (auto e = checkRange(j[i], name, lo, hi)) return "[" + std::to_string(i) + "]: " + *e;
        return std::nullopt;
    }
    if (!j.is_number()) return std::nullopt;
    const double v = j.get<double>();
    if (v >= lo && v <= hi) return std::nullopt;
    return name + " must be in " + boundText(lo) + ".." + boundText(hi) + ", got " + j.dump();
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static const char* typeName() { return "boolean"; }
    static FieldError check(const json& j, const RefResolver&) { return detail::expect(j.is_boolean(), "a boolean"); }
    static void apply(bool& m, const json& j, const RefResolver&) { m = j.get<bool>(); }
};
template <>
struct FieldTraits<int32_t> {
    static const char* typeName() { return "integer"; }
    static FieldError check(const json& j, const RefResolver&) {
        if (!j.is_number_integer()) return "expected an integer";
        auto v = j.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return "integer out of 32-bit range";
        return std::nullopt;
    }
    static void apply(int32_t& m, const json& j, const RefResolver&) { m = static_cast<int32_t>(j.get<int64_t>()); }
};
template <>
struct FieldTraits<float> {
    static const char* typeName() { return "number"; }
    static FieldError check(const json& j, const RefResolver&) { return detail::checkFloat(j); }
    static void apply(float& m, const json& j, const RefResolver&) { m = j.get<float>(); }
};
template <>
struct FieldTraits<std::string> {
    static const char* typeName() { return "string"; }
    static FieldError check(const json& j, const RefResolver&) {
        if (!j.is_string()) return "expected a string";
        if (const size_t n = j.get_ref<const std::string&>().size(); n > kMaxStringBytes)
            return "a string of at most " + std::to_string(kMaxStringBytes) + " bytes, got " + std::to_string(n);
        return std::nullopt;
    }
    static void apply(std::string& m, const json& j, const RefResolver&) { m = j.get<std::string>(); }
};
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const char* typeName() { return "integer"; }
    static FieldError check(const json& j, const RefResolver& r) { return FieldTraits<int32_t>::check(j, r); }
    static void apply(E& m, const json& j, const RefResolver&) { m = static_cast<E>(j.get<int32_t>()); }
};
template <>
struct FieldTraits<Vec2> {
    static const char* typeName() { return "[x, y]"; }
    static FieldError check(const json& j, const RefResolver&) { return detail::checkFloats(j, 2, "[x, y]"); }
    static void apply(Vec2& m, const json& j, const RefResolver&) { m = {j[0].get<float>(), j[1].get<float>()}; }
};
template <>
struct FieldTraits<Vec3> {
    static const char* typeName() { return "[x, y, z]"; }
    static FieldError check(const json& j, const RefResolver&) { return detail::checkFloats(j, 3, "[x, y, z]"); }
    static void apply(Vec3& m, const json& j, const RefResolver&) {
        m = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    }
};
template <>
struct FieldTraits<Color> {
    static const char* typeName() { return "[r, g, b, a]"; }
    static FieldError check(const json& j, const RefResolver&) { return detail::checkFloats(j, 4, "[r, g, b, a]"); }
    static void apply(Color& m, const json& j, const RefResolver&) {
        m = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    }
};
template <class X>
struct FieldTraits<std::vector<X>> {
    static std::string typeName() { return std::string("array of ") + FieldTraits<X>::typeName(); }
    static FieldError check(const json& j, const RefResolver& r) {
        if (!j.is_array()) return "expected an array";
        if (j.size() > kMaxListEntries)
            return "a list of at most " + std::to_string(kMaxListEntries) + " entries, got " + std::to_string(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (auto e = FieldTraits<X>::check(j[i], r)) return "[" + std::to_string(i) + "]: " + *e;
        return std::nullopt;
    }
    static void apply(std::vector<X>& m, const json& j, const RefResolver& r) {
        m.clear();
        m.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) FieldTraits<X>::apply(m[i], j[i], r);
    }
};

// References: objects and components by object name, assets by asset name; null is empty.
template <class T>
struct FieldTraits<Ref<T>> {
    static std::string typeName() {
        if constexpr (std::is_base_of_v<Asset, T>) return std::string(T::kKind) + " name";
        else if constexpr (std::is_same_v<T, SceneObject>) return "object name";
        else return "name of an object with the component";
    }
    static FieldError check(const json& j, const RefResolver& r) {
        if (j.is_null()) return std::nullopt;
        if (!j.is_string()) return "expected " + typeName() + " or null";
        const std::string name = j.get<std::string>();
        if constexpr (std::is_base_of_v<Asset, T>) {
            if (!r.assetExists(T::kKind, name)) return std::string("no ") + T::kKind + " named '" + name + "'";
            return std::nullopt;
        } else {
            int n = r.countObjects(name);
            if (n == 0) return "no object named '" + name + "'";
            if (n > 1) return "ambiguous reference: " + std::to_string(n) + " objects are named '" + name + "'";
            if constexpr (!std::is_same_v<T, SceneObject>) {
                for (const TypeInfo* t : r.componentTypesOn(name))
                    if (t->is(typeid(T))) return std::nullopt;
                return "object '" + name + "' has no component of the required type";
            }
            return std::nullopt;
        }
    }
    static void apply(Ref<T>& m, const json& j, const RefResolver& r);
    static bool isEmpty(const Ref<T>& m) { return !m; }
};

template <>
struct FieldTraits<Callback> {
    static const char* typeName() { return "list of {target, component, method}"; }
    static FieldError check(const json& j, const RefResolver& r);
    static void apply(Callback& m, const json& j, const RefResolver& r);
};
template <>
struct FieldTraits<FloatCallback> {
    static const char* typeName() { return "list of {target, component, method}"; }
    static FieldError check(const json& j, const RefResolver& r);
    static void apply(FloatCallback& m, const json& j, const RefResolver& r);
};

// The scene graph is above the reflection: what these need of an object is looked up where
// they are used (every component's header brings SceneObject in).
template <class T, class Object>
Component& detail::addComponentTo(Object& o) {
    return o.template addComponent<T>();
}

template <class T>
void FieldTraits<Ref<T>>::apply(Ref<T>& m, const json& j, const RefResolver& r) {
    if (j.is_null()) {
        m.reset();
        return;
    }
    const std::string name = j.get<std::string>();
    if constexpr (std::is_base_of_v<Asset, T>) {
        m = static_cast<T*>(r.asset(T::kKind, name));
    } else if constexpr (std::is_same_v<T, SceneObject>) {
        m = r.object(name);
    } else {
        m = detail::componentOn<T>(r.object(name));
    }
}
}  // namespace swish
