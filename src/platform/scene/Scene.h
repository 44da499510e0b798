#pragma once
// The running scene: owns every scene object and the scene's assets (templates, mixers,
// materials). Destruction is deferred to the end of the frame unless asked for at once.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/math/Quat.h"
#include "platform/scene/SceneObject.h"

namespace swish {

class Engine;
class Template;
class Camera;

class Scene {
public:
    explicit Scene(Engine& engine) : engine_(engine) {}
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    void setIdentity(std::string name, int buildIndex) { name_ = std::move(name); buildIndex_ = buildIndex; }

    // New active object at the origin, a root unless a parent is given.
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    // First live object with this name in creation order (active or not); nullptr if none.
    SceneObject* find(std::string_view name) const;
    std::vector<SceneObject*> roots() const;
    // All live objects in creation order.
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

    // Copies the template as a new root object named "<template> (Clone)" at pos/rot.
    SceneObject& instantiate(const Template& t, Vec3 pos, Quat rot);

    // Destroys the object and its subtree at the end of the frame in which `delay` scaled
    // seconds have passed (0: this frame).
    void destroy(SceneObject& obj, float delay = 0);
    void destroyImmediate(SceneObject& obj);
    void destroyDue();  // frame order step 10
    // Unloads everything (objects, then assets). `traced`: the objects leave as when destroyed
    // one by one, with a `destroy` event per root (a scene change); the engine's own teardown
    // is not traced.
    void clear(bool traced = false);

    template <class T, class... Args>
    T& addAsset(Args&&... args) {
        auto a = std::make_unique<T>(engineTable(), std::forward<Args>(args)...);
        T& r = *a;
        assets_.push_back(std::move(a));
        return r;
    }
    Asset* findAsset(std::string_view kind, std::string_view name) const;

    // The cameras whose component is enabled, in no set order: each camera enters and leaves
    // as it is enabled and disabled, so finding the one drawn does not search every object.
    std::vector<Camera*>& enabledCameras() { return cameras_; }

private:
    ObjectTable& engineTable();
    void destroyTree(SceneObject& obj);

    Engine& engine_;
    std::string name_;
    int buildIndex_ = -1;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<std::unique_ptr<Asset>> assets_;
    std::vector<Camera*> cameras_;
    struct Pending {
        Ref<SceneObject> obj;
        double due;
    };
    std::vector<Pending> pendingDestroy_;
    double nextDue_ = std::numeric_limits<double>::infinity();  // earliest due in pendingDestroy_
};

}  // namespace swish
