#include "platform/scene/Scene.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "platform/engine/Engine.h"
#include "platform/scene/Template.h"

namespace swish {

Scene::~Scene() { clear(); }

ObjectTable& Scene::engineTable() { return engine_.objects(); }

SceneObject& Scene::create(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(engine_, std::move(name)));
    SceneObject& o = *objects_.back();
    if (parent) o.setParent(parent, false);
    return o;
}

SceneObject* Scene::find(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroyPending_ && o->name() == name) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> r;
    for (auto& o : objects_)
        if (!o->parent_ && !o->destroyPending_) r.push_back(o.get());
    return r;
}

SceneObject& Scene::instantiate(const Template& t, Vec3 pos, Quat rot) {
    engine_.beginActivationBatch();
    SceneObject& root = t.build(engine_);
    if (root.parent()) root.setParent(nullptr, false);
    root.setName(t.name() + " (Clone)");
    // A component is named after its object, so the copy's components carry the new name too.
    for (auto& c : root.components()) c->setName(root.name());
    root.setPosition(pos);
    root.setRotation(rot);
    engine_.endActivationBatch();
    engine_.startBeforeNextStep(root);
    if (engine_.trace().enabled())
        engine_.trace().emit("spawn", {{"obj", root.name()}, {"id", root.instanceId()}, {"tag", root.tag()}});
    return root;
}

void Scene::destroy(SceneObject& obj, float delay) {
    const double due = engine_.time().timeAsDouble() + std::max(delay, 0.0f);
    pendingDestroy_.push_back({Ref<SceneObject>(obj), due});
    nextDue_ = std::min(nextDue_, due);
}

void Scene::destroyDue() {
    // Every ball waits here for its timed end: the list is read only once its earliest is due.
    const double now = engine_.time().timeAsDouble() + 1e-6;
    if (pendingDestroy_.empty() || nextDue_ > now) return;
    std::vector<Ref<SceneObject>> due;
    nextDue_ = std::numeric_limits<double>::infinity();
    auto it = std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(), [&](const Pending& p) {
        if (!p.obj) return true;
        if (p.due <= now) {
            due.push_back(p.obj);
            return true;
        }
        nextDue_ = std::min(nextDue_, p.due);
        return false;
    });
    pendingDestroy_.erase(it, pendingDestroy_.end());
    for (auto& r : due)
        if (SceneObject* o = r.get()) destroyImmediate(*o);  // else gone with an earlier parent
}

void Scene::destroyImmediate(SceneObject& obj) {
    if (obj.destroyPending_) return;  // already on its way out (a teardown callback asked again)
    if (engine_.trace().enabled())
        engine_.trace().emit("destroy", {{"obj", obj.name()}, {"id", obj.instanceId()}, {"tag", obj.tag()}});
    destroyTree(obj);
}

void Scene::destroyTree(SceneObject& root) {
    std::vector<SceneObject*> tree;
    root.collectTree(tree, true);
    for (SceneObject* o : tree) o->destroyPending_ = true;
    // By index: a teardown callback may add to the list it is called from.
    for (SceneObject* o : tree)
        for (size_t i = 0; i < o->components_.size(); ++i) engine_.unregisterComponent(*o->components_[i]);
    if (root.parent_) {
        auto& sib = root.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &root), sib.end());
        root.parent_ = nullptr;
    }
    std::unordered_set<SceneObject*> doomed(tree.begin(), tree.end());
    // Components go before their objects so that no component outlives its owner.
    for (SceneObject* o : tree) o->components_.clear();
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&](const std::unique_ptr<SceneObject>& p) { return doomed.count(p.get()) > 0; }),
                   objects_.end());
}

void Scene::clear(bool traced) {
    if (traced && engine_.trace().enabled())
        for (SceneObject* r : roots())
            engine_.trace().emit("destroy", {{"obj", r->name()}, {"id", r->instanceId()}, {"tag", r->tag()}});
    // Everything goes, so nothing is unlinked or searched for: one pass over the objects. By
    // index: a teardown callback may create objects, and those go too.
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->destroyPending_ = true;
    for (size_t i = 0; i < objects_.size(); ++i) {
        SceneObject& o = *objects_[i];
        o.destroyPending_ = true;
        for (size_t k = 0; k < o.components_.size(); ++k) engine_.unregisterComponent(*o.components_[k]);
    }
    // Components go before their objects so that no component outlives its owner.
    for (auto& o : objects_) o->components_.clear();
    objects_.clear();
    pendingDestroy_.clear();
    nextDue_ = std::numeric_limits<double>::infinity();
    assets_.clear();
}

Asset* Scene::findAsset(std::string_view kind, std::string_view name) const {
    for (auto& a : assets_)
        if (a->name() == name && kind == a->kind()) return a.get();
    return nullptr;
}

}  // namespace swish
