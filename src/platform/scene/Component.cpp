/*
 * Forwards calls to components: callbacks run their bound methods on the spot, while a component's
 * own delayed calls and sequences go to the engine's scheduler.
 */
#include "platform/scene/Component.h"

#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"

namespace swish {

void Callback::invoke() const {
    // A binding whose target is gone or whose method has no plain call is skipped; the others
    // still run.
    for (const MethodBinding& b : bindings)
        if (Component* c = b.target.get(); c && b.method && b.method->call) b.method->call(*c);
}

void FloatCallback::invoke(float v) const {
    for (const MethodBinding& b : bindings)
        if (Component* c = b.target.get(); c && b.method && b.method->callF) b.method->callF(*c, v);
}


Component::Component(SceneObject& owner)
    : EngineObject(owner.engine().objects(), owner.name()), object_(&owner), engine_(&owner.engine()) {}

Component::~Component() = default;

void Component::startSequence(Sequence seq) { engine().scheduler().start(*this, std::move(seq)); }


void Component::invoke(std::string_view method, float delay) {
    // The name is checked now, not when the delay ends, so an unknown one only warns and schedules
    // nothing. A method with just the float form, callF, counts as missing here.
    if (!typeInfo_ || !typeInfo_->method(method) || !typeInfo_->method(method)->call) {
        engine().log().warning("invoke: " + (typeInfo_ ? typeInfo_->name : std::string("component")) +
                               " has no method '" + std::string(method) + "'");
        return;
    }
    engine().scheduler().invoke(*this, std::string(method), delay);
}

void Component::cancelInvoke() { engine().scheduler().cancelInvokes(*this); }

SceneObject* Component::find(std::string_view objectName) const { return engine().scene().find(objectName); }

}  // namespace swish
