#pragma once
// Component lookup by exact type for the final UI classes: one type comparison per component
// instead of a dynamic_cast, which layout and hit-testing do many times per rectangle.
#include <type_traits>
#include <typeinfo>

#include "platform/scene/SceneObject.h"

namespace swish {

template <class T>
T* findExact(const SceneObject& o) {
    static_assert(std::is_final_v<T>, "an exact-type lookup would miss derived types");
    for (auto& c : o.components())
        if (typeid(*c) == typeid(T) && !c->destroyed()) return static_cast<T*>(c.get());
    return nullptr;
}

}  // namespace swish
