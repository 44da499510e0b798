#pragma once
// Base of every behaviour. The engine calls the hooks at the moments of the frame order;
// all are empty by default.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Ref.h"
#include "platform/runtime/Sequence.h"
#include "platform/runtime/SlabPool.h"

namespace swish {

class Engine;
class SceneObject;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public EngineObject {
public:
    explicit Component(SceneObject& owner);
    ~Component() override;

    // Components come from a pool, each type's next to the ones made before them, so the
    // per-frame walks read them in order. Deleting through the base hands the pool the size
    // of the whole object, since the destructor is virtual. AddressSanitizer would see a
    // pooled one as part of a slab: there they come from the heap.
#ifndef SWISH_ADDRESS_SANITIZER
    static void* operator new(size_t size) { return componentMemory().allocate(size); }
    static void operator delete(void* p, size_t size) noexcept { componentMemory().deallocate(p, size); }
#endif

    SceneObject& object() const { return *object_; }
    Engine& engine() const { return *engine_; }

    // --- hooks ---
    virtual void start() {}                      // first activation, before the first update
    virtual void update() {}                     // every frame
    virtual void lateUpdate() {}                 // every frame, after all updates
    virtual void fixedUpdate() {}                // every physics step, before the step
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onApplicationPause(bool /*paused*/) {}
    // Activation edges of the owning object (used by engine components: colliders, sources...).
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // --- helpers ---
    // Runs the sequence at once up to its first wait; it then belongs to the scheduler and
    // stops when this component's object is deactivated or destroyed.
    void startSequence(Sequence seq);
    // Calls the method registered under `method` after `delay` scaled seconds. Unlike a
    // sequence, a delayed call outlives deactivation (it still fires); destruction cancels it.
    void invoke(std::string_view method, float delay);
    void cancelInvoke();

    SceneObject* find(std::string_view objectName) const;
    template <class T>
    T* getComponent() const;

    // Which per-step hooks a type overrides: the engine keeps a list per hook of the components
    // that have one, so a frame does not visit the hundreds that do nothing there.
    enum Hook : uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4, kAllHooks = 7 };
    template <class T>
    static constexpr uint8_t hooksOf();
    uint8_t hooks() const { return hooks_; }

    bool started() const { return started_; }
    bool enabledState() const { return enabledState_; }
    bool destroyed() const { return destroyed_; }
    // Registry entry of this component's type (set by the registry on creation; may be null
    // for components built in code without registration).
    const TypeInfo* typeInfo() const { return typeInfo_; }
    void setTypeInfo(const TypeInfo* t) { typeInfo_ = t; }

private:
    friend class Engine;
    friend class SceneObject;
    friend class Scheduler;
    SceneObject* object_;
    // The object's engine, kept here as well: a per-frame call that asks for the time would
    // otherwise reach into the object, one more cache line per component in a big scene.
    Engine* engine_;
    const TypeInfo* typeInfo_ = nullptr;
    uint8_t hooks_ = kAllHooks;  // built outside addComponent: assume every hook
    bool started_ = false;
    bool enabledState_ = false;
    bool destroyed_ = false;
    uint32_t engineSlot_ = UINT32_MAX;  // place in the engine's component list, so leaving costs O(1)
    uint32_t hookSlots_[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};  // and in its lists per hook
    Sequence::promise_type* sequences_ = nullptr;  // its live sequences, newest first
};

}  // namespace swish

#include "platform/scene/SceneObject.h"

namespace swish {
namespace detail {
// False only when T's hook is visibly the base's own (one it cannot see counts as overridden).
template <class T>
constexpr bool overridesFixedUpdate() {
    if constexpr (requires { &T::fixedUpdate; }) return !std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
    return true;
}
template <class T>
constexpr bool overridesUpdate() {
    if constexpr (requires { &T::update; }) return !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    return true;
}
template <class T>
constexpr bool overridesLateUpdate() {
    if constexpr (requires { &T::lateUpdate; }) return !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
    return true;
}
}  // namespace detail

template <class T>
constexpr uint8_t Component::hooksOf() {
    return uint8_t((detail::overridesFixedUpdate<T>() ? kFixedUpdateHook : 0) |
                   (detail::overridesUpdate<T>() ? kUpdateHook : 0) |
                   (detail::overridesLateUpdate<T>() ? kLateUpdateHook : 0));
}

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}
}  // namespace swish
