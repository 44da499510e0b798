#pragma once
// What a component's header needs of the reflection (platform/reflect/Registry.h): the name
// of the builder its reflect() fills and the bound calls it may hold. No JSON here; the field
// readers are included by the .cpp files that register fields.
#include <vector>

#include "platform/core/Ref.h"

namespace swish {

class Component;
struct MethodInfo;
template <class T>
class TypeBuilder;
class ComponentRegistry;

// A bound call: a component and one of its registered methods. Scene files write it as
// {"target": "ObjectName", "component": "TypeName", "method": "name"}.
struct MethodBinding {
    Ref<Component> target;
    const MethodInfo* method = nullptr;
};
// Button clicks: no argument.
struct Callback {
    std::vector<MethodBinding> bindings;
    void invoke() const;
};
// Slider changes: the new value.
struct FloatCallback {
    std::vector<MethodBinding> bindings;
    void invoke(float v) const;
};

}  // namespace swish
