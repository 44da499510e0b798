// The readers of bound calls (button clicks, slider changes) that find the component on its
// object: they need the scene graph, which sits above the reflection that declares them.
#include <string>
#include <vector>

#include "platform/reflect/Registry.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace swish {
namespace {

std::vector<MethodBinding> applyBindings(const json& j, const RefResolver& r) {
    std::vector<MethodBinding> out;
    for (const json& b : j) {
        SceneObject* o = r.object(b["target"].get<std::string>());
        if (!o) continue;
        const std::string comp = b["component"];
        for (auto& c : o->components()) {
            const TypeInfo* t = c->typeInfo();
            if (t && t->name == comp) {
                out.push_back({Ref<Component>(c.get()), t->method(b["method"].get<std::string>())});
                break;
            }
        }
    }
    return out;
}

}  // namespace

void FieldTraits<Callback>::apply(Callback& m, const json& j, const RefResolver& r) { m.bindings = applyBindings(j, r); }
void FieldTraits<FloatCallback>::apply(FloatCallback& m, const json& j, const RefResolver& r) {
    m.bindings = applyBindings(j, r);
}

}  // namespace swish
