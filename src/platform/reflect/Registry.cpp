/*
 * Checks authored callback lists against the scene's names and registered types, before any object
 * exists. Each entry is followed from target to component to method, and the first failure is
 * returned with its index, as in "[2]: no object named 'X'".
 */
#include "platform/reflect/Registry.h"

namespace swish {

namespace {
// Shared by both callback kinds; `wantFloat` selects which method form must exist.
FieldError checkBindings(const json& j, const RefResolver& r, bool wantFloat) {
    if (!j.is_array()) return "expected a list of {target, component, method}";
    if (j.size() > kMaxListEntries)
        return "a list of at most " + std::to_string(kMaxListEntries) + " entries, got " + std::to_string(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const json& b = j[i];
        std::string at = "[";  // built in steps: GCC 12 warns falsely on "literal" + string
        at += std::to_string(i);
        at += "]: ";
        // The contains tests must come first: indexing a const json object with a missing key is
        // undefined.
        if (!b.is_object() || !b.contains("target") || !b.contains("component") || !b.contains("method") ||
            !b["target"].is_string() || !b["component"].is_string() || !b["method"].is_string())
            return at + "expected {\"target\": name, \"component\": type, \"method\": name}";
        const std::string target = b["target"], comp = b["component"], method = b["method"];
        int n = r.countObjects(target);
        if (n == 0) return at + "no object named '" + target + "'";
        // The name must be unique, since componentTypesOn answers for one object only.
        if (n > 1) return at + "ambiguous reference: " + std::to_string(n) + " objects are named '" + target + "'";
        const TypeInfo* found = nullptr;
        for (const TypeInfo* t : r.componentTypesOn(target))
            if (t->name == comp) found = t;
        if (!found) return at + "object '" + target + "' has no component " + comp;
        const MethodInfo* m = found->method(method);
        // Registering a method fills only one of call and callF, so a no-argument method is
        // refused for a float callback and the other way round.
        if (!m || (wantFloat ? !m->callF : !m->call))
            return at + comp + " has no " + (wantFloat ? "float " : "") + "method '" + method + "'";
    }
    return std::nullopt;
}

}  // namespace

FieldError FieldTraits<Callback>::check(const json& j, const RefResolver& r) { return checkBindings(j, r, false); }
FieldError FieldTraits<FloatCallback>::check(const json& j, const RefResolver& r) { return checkBindings(j, r, true); }

}  // namespace swish
