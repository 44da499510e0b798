#pragma once
// A node of the scene graph: transform, hierarchy, activation, name, tag and components.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace swish {

class Engine;
class Component;

enum class Space : int32_t { World = 0, Self = 1 };

class SceneObject final : public EngineObject {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject() override;

    Engine& engine() const { return *engine_; }

    // --- identity ---
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    // --- hierarchy ---
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // Re-parents; with keepWorld the world pose is preserved. nullptr makes it a root.
    void setParent(SceneObject* newParent, bool keepWorld = true);
    SceneObject* findChild(std::string_view name) const;  // direct children only
    // This object and all descendants, parents before children. Inactive ones included when asked.
    void collectTree(std::vector<SceneObject*>& out, bool includeInactive) const;
    bool isTemplate() const { return isTemplate_; }

    // --- activation ---
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool on);
    // The flag as authored, for objects being built (scene files, template copies): no
    // "active" trace event, since nothing changed state.
    void setAuthoredActive(bool on);
    bool destroyed() const { return destroyPending_; }

    // --- transform: local ---
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return ownRotation(); }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) { localPos_ = p; touch(); }
    void setLocalRotation(Quat q) {
        localRot_ = q.normalized();
        pendingRot_ = nullptr;
        touch();
    }
    void setLocalScale(Vec3 s) { localScale_ = s; touch(); }
    Vec3 localEulerAngles() const { return ownRotation().eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

    // --- transform: world ---
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    void setPositionAndRotation(Vec3 p, Quat q);
    // The same with the rotation kept by `keeper` until someone reads it: the physics hands
    // back every moving body each step, and most steps nobody looks at how a ball is turned.
    // Until it hands over a new one or calls settleRotation(), the keeper must neither change
    // what it gives nor go.
    struct PendingRotation {
        virtual Quat rotation() const = 0;

    protected:
        ~PendingRotation() = default;
    };
    void setPositionAndPendingRotation(Vec3 p, const PendingRotation& keeper);
    void settleRotation() const;

    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 forward() const { return rotation() * Vec3::forward(); }

    // Moves by `delta` along world axes or along own axes (turned by rotation, not scaled).
    void translate(Vec3 delta, Space space = Space::Self);
    // Turns by Euler angles (degrees) about own axes or world axes.
    void rotate(Vec3 eulerDeg, Space space = Space::Self);
    // Points forward at `target`, up as close to `worldUp` as possible.
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }

    // Where what a move of a root reads and writes lies (a cache line's worth), for a walk over
    // many objects to fetch ahead. Never read through.
    const void* poseData() const { return &engine_; }

    // Bumped whenever this transform or any ancestor's changes; lets backends skip unchanged poses.
    uint64_t poseVersion() const;

    // --- drawn pose ---
    // Where the object is drawn this frame. A body the physics moves is drawn the time's step
    // fraction of the way from its pose before the last step to its pose after it, so it moves
    // on every frame whatever the frame rate; what it carries moves with it. Anything the
    // scene placed since that step (a spawn, a teleport, a relaunch) is drawn where it is.
    // Only drawing reads it: the game's rules see the step's pose.
    struct Pose {
        Vec3 position;
        Quat rotation;
    };
    Pose drawnPose() const;
    // Drawn moved by as much as `leader` is drawn off its step's pose, for as long as this pose
    // stays the one it has now: what is placed after a ball each frame (a camera trailing
    // it) is then drawn where it stands from the ball as drawn. Null lets go.
    void drawWith(const SceneObject* leader);
    // Physics side, with each write-back of a moving body: its world pose before the step, the
    // turn kept by `keeper` as a pending rotation is. Cleared when the body is no longer moved
    // by the steps (asleep, rebuilt, out of the world).
    void setStepStart(Vec3 p, const PendingRotation& keeper);
    void clearStepStart() { stepFromRot_ = nullptr; }

    // --- components ---
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    Component& adoptComponent(std::unique_ptr<Component> c);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;

private:
    friend class Scene;
    friend class Engine;
    void touch();
    // The drawn pose when this object or one on the way up is a body that the last step moved
    // and nobody has placed since; false otherwise.
    bool drawnOnBody(Pose& drawn) const;
    const Quat& ownRotation() const {
        if (pendingRot_) settleRotation();
        return localRot_;
    }
    // Brings the cached world pose of a child object up to its pose version.
    void refreshWorld() const;

    // What a move of a root reads and writes, in the cache line after the base's: an effect that
    // moves thousands of objects a frame then reads one line of each.
    Engine* engine_;
    SceneObject* parent_ = nullptr;
    uint64_t localVersion_ = 1;
    Vec3 localPos_{};
    Vec3 localScale_{1, 1, 1};
    mutable Quat localRot_{};  // read through ownRotation()
    mutable const PendingRotation* pendingRot_ = nullptr;
    std::string tag_ = "Untagged";
    std::vector<SceneObject*> children_;  // owned by the Scene
    std::vector<std::unique_ptr<Component>> components_;
    // World pose of a child object as of pose version worldVersion_: components read the same
    // poses many times a frame, and each read would otherwise walk up to the root (roots read
    // their local pose).
    mutable uint64_t worldVersion_ = 0;
    mutable Vec3 worldPos_{};
    mutable Quat worldRot_{};
    mutable Vec3 worldScale_{1, 1, 1};
    // The pose before the last step, valid while the pose is still the one that step wrote.
    Vec3 stepFromPos_{};
    const PendingRotation* stepFromRot_ = nullptr;
    uint64_t stepVersion_ = 0;
    Ref<SceneObject> drawLeader_;
    uint64_t drawLeaderVersion_ = 0;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
    bool isTemplate_ = false;
};

}  // namespace swish

#include "platform/scene/Component.h"

namespace swish {

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
    auto c = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *c;
    c->hooks_ = Component::hooksOf<T>();
    adoptComponent(std::move(c));
    return ref;
}

template <class T>
T* SceneObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (SceneObject* c : children_)
        if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace swish
