/*
 * Stores each object's pose relative to its parent and works out world poses by walking up the
 * tree. A pose change takes a fresh stamp from the engine, and the largest stamp on the way up
 * tells whether a cached world pose, a step start or a draw leader still holds. Changes of parent
 * or active flag end in the engine's refreshActivation. A rotation from the physics can stay with
 * its keeper until it is read.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"

namespace swish {

SceneObject::SceneObject(Engine& engine, std::string name)
    : EngineObject(engine.objects(), std::move(name)), engine_(&engine) {
    localVersion_ = engine.nextPoseStamp();
}

SceneObject::~SceneObject() = default;

void SceneObject::touch() { localVersion_ = engine_->nextPoseStamp(); }

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    assert(newParent != this);
    for (SceneObject* p = newParent; p; p = p->parent_) assert(p != this && "cycle in the scene graph");
    // The world pose costs a walk up the tree: only taken when it is kept.
    const Vec3 wp = keepWorld ? position() : Vec3{};
    const Quat wr = keepWorld ? rotation() : Quat{};
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    // Runs once the new parent is linked, because the setters turn a world pose into a local one
    // through parent_. localScale_ stays as it is, so the world scale may change.
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
    }
    // Needed even when the setters did not run: a child cached at stamp 9 and moved under a parent
    // stamped 5 would still come to 9 and keep its old world pose.
    localVersion_ = engine_->nextPoseStamp();
    engine_->refreshActivation(*this);
}

SceneObject* SceneObject::findChild(std::string_view n) const {
    for (SceneObject* c : children_)
        if (c->name() == n) return c;
    return nullptr;
}

void SceneObject::collectTree(std::vector<SceneObject*>& out, bool includeInactive) const {
    if (!includeInactive && !activeSelf_) return;
    out.push_back(const_cast<SceneObject*>(this));
    for (SceneObject* c : children_) c->collectTree(out, includeInactive);
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    // These two marks are read on this object alone, not on its ancestors, so a teardown has to
    // mark the whole subtree.
    return !destroyPending_ && !isTemplate_;
}

void SceneObject::setActive(bool on) {
    if (on == activeSelf_) return;
    activeSelf_ = on;
    if (engine_->trace().enabled()) engine_->trace().emit("active", {{"obj", name()}, {"on", on}});
    engine_->refreshActivation(*this);
}

void SceneObject::setAuthoredActive(bool on) {
    if (on == activeSelf_) return;
    activeSelf_ = on;
    engine_->refreshActivation(*this);
}

void SceneObject::refreshWorld() const {
    // Pose versions are stamps from one engine-wide counter, so any change on the way up (a
    // move or a new parent) makes the version larger than the one the cache was made at.
    const uint64_t v = poseVersion();
    if (v == worldVersion_) return;
    // Callers have ruled out a null parent_. The calls on it bring its own cache up to date first,
    // and so on up to the root.
    worldPos_ = parent_->transformPoint(localPos_);
    worldRot_ = (parent_->rotation() * ownRotation()).normalized();
    worldScale_ = scale(parent_->lossyScale(), localScale_);
    worldVersion_ = v;
}

Vec3 SceneObject::position() const {
    if (!parent_) return localPos_;
    refreshWorld();
    return worldPos_;
}

Quat SceneObject::rotation() const {
    if (!parent_) return ownRotation();
    refreshWorld();
    return worldRot_;
}

Vec3 SceneObject::lossyScale() const {
    if (!parent_) return localScale_;
    refreshWorld();
    return worldScale_;
}

void SceneObject::setPosition(Vec3 p) {
    localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    touch();
}

void SceneObject::setRotation(Quat q) {
    localRot_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    // A turn still waiting with its keeper would otherwise replace this one at the next read.
    pendingRot_ = nullptr;
    touch();
}

void SceneObject::setPositionAndRotation(Vec3 p, Quat q) {
    if (parent_) {
        setPosition(p);
        setRotation(q);
        return;
    }
    // A root (every ball the physics writes back each step) takes both under one pose stamp.
    localPos_ = p;
    localRot_ = q.normalized();
    pendingRot_ = nullptr;
    touch();
}

void SceneObject::setPositionAndPendingRotation(Vec3 p, const PendingRotation& keeper) {
    if (parent_) return setPositionAndRotation(p, keeper.rotation());
    localPos_ = p;
    pendingRot_ = &keeper;
    touch();
}

// Takes no new stamp: the pose was stamped when the keeper was handed over, and fetching the turn
// late moves nothing.
void SceneObject::settleRotation() const {
    if (!pendingRot_) return;
    localRot_ = pendingRot_->rotation().normalized();
    pendingRot_ = nullptr;
}

Vec3 SceneObject::transformPoint(Vec3 local) const {
    Vec3 p = rotation() * scale(lossyScale(), local) + Vec3{};
    return position() + p;
}

Vec3 SceneObject::inverseTransformPoint(Vec3 world) const {
    Vec3 d = rotation().inverse() * (world - position());
    Vec3 s = lossyScale();
    // An axis scaled to zero gives 0 instead of a division by zero. Otherwise this undoes
    // transformPoint: with scale 2 at x 5 and no turn, world x 7 gives local 1.
    auto safe = [](float v, float k) { return k != 0 ? v / k : 0.0f; };
    return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

void SceneObject::translate(Vec3 delta, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void SceneObject::rotate(Vec3 eulerDeg, Space space) {
    Quat r = Quat::euler(eulerDeg);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) setLocalRotation(ownRotation() * r);
    else setRotation(r * rotation());
}

void SceneObject::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    if (d.lengthSquared() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

uint64_t SceneObject::poseVersion() const {
    uint64_t v = localVersion_;
    for (const SceneObject* p = parent_; p; p = p->parent_) v = std::max(v, p->localVersion_);
    return v;
}

void SceneObject::setStepStart(Vec3 p, const PendingRotation& keeper) {
    stepFromPos_ = p;
    stepFromRot_ = &keeper;
    // Taken from the pose as it stands, so the body's new pose must be written first. A later move
    // of it or of an ancestor makes the stamps differ, and drawnOnBody then passes it over.
    stepVersion_ = poseVersion();
}

void SceneObject::drawWith(const SceneObject* leader) {
    drawLeader_ = const_cast<SceneObject*>(leader);
    drawLeaderVersion_ = poseVersion();
}

bool SceneObject::drawnOnBody(Pose& drawn) const {
    const SceneObject* body = this;
    while (body && !(body->stepFromRot_ && body->stepVersion_ == body->poseVersion())) body = body->parent_;
    if (!body) return false;
    const float t = engine_->time().stepFraction();
    const Vec3 at = body->position();
    const Quat turned = body->rotation();
    // At fraction 0.25 a body that stepped from x 2 to x 4 is drawn at 2.5.
    drawn = {lerpUnclamped(body->stepFromPos_, at, t), lerp(body->stepFromRot_->rotation(), turned, t)};
    if (body == this) return true;
    // A carried object keeps its place on the body.
    const Quat shift = (drawn.rotation * turned.inverse()).normalized();
    // If that body has not turned, an object carried at x 5 is drawn at 2.5 + (5 - 4) = 3.5.
    drawn = {drawn.position + shift * (position() - at), (shift * rotation()).normalized()};
    return true;
}

SceneObject::Pose SceneObject::drawnPose() const {
    Pose drawn;
    if (drawnOnBody(drawn)) return drawn;
    // A follower on the way up moves as its leader is drawn (a leader's own leader is not
    // followed, so no chain of them can loop).
    for (const SceneObject* o = this; o; o = o->parent_) {
        // A leader set before the follower's latest move is passed over and the walk goes on
        // upwards; a current one that is gone or not on a stepped body ends it.
        if (!o->drawLeader_ || o->drawLeaderVersion_ != o->poseVersion()) continue;
        const SceneObject* leader = o->drawLeader_.get();
        Pose led;
        if (!leader || !leader->drawnOnBody(led)) break;
        return {position() + (led.position - leader->position()), rotation()};
    }
    return {position(), rotation()};
}

Component& SceneObject::adoptComponent(std::unique_ptr<Component> c) {
    Component& ref = *c;
    assert(&c->object() == this);
    // A type set earlier is kept; otherwise it is looked up by the component's dynamic type,
    // before the engine registers it.
    if (!ref.typeInfo()) ref.setTypeInfo(engine_->registry().find(typeid(ref)));
    components_.push_back(std::move(c));
    engine_->registerComponent(ref);
    return ref;
}

}  // namespace swish
