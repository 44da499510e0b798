#pragma once
// Weak handle to an engine object. Tests as absent once the object is destroyed; never dangles.
#include <type_traits>

#include "platform/core/EngineObject.h"

namespace swish {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) {  // NOLINT: implicit on purpose, a Ref is assigned from a live pointer
        if (obj) {
            table_ = &obj->objectTable();
            slot_ = obj->slot();
            generation_ = obj->generation();
        }
    }
    Ref(T& obj) : Ref(&obj) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (!table_) return nullptr;
        return static_cast<T*>(table_->resolve(slot_, generation_));
    }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing an absent Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() { table_ = nullptr; }

    // Two handles are equal when they name the same live object, or when both are absent: a
    // handle to a destroyed object compares equal to nullptr, like a missing reference.
    bool operator==(const Ref& o) const { return get() == o.get(); }

private:
    ObjectTable* table_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace swish
