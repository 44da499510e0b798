#include "platform/engine/Engine.h"

#include <algorithm>
#include <unordered_set>

#include "platform/Platform.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/Device.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Drawing.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/UiSystem.h"

namespace swish {

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      trace_(time_),
      log_(trace_),
      random_(config_.seed),
      scheduler_(time_),
      screen_(config_.screenSize) {
    time_.onTimeScaleChange([this](float s) {
        if (trace_.enabled()) trace_.emit("timescale", {{"v", s}});
    });
    log_.setEchoToStderr(config_.echoWarnings);
    registry_ = std::make_unique<ComponentRegistry>();
    registerPlatformComponents(*registry_);
    settings_ = std::make_unique<SettingsStore>(config_.settingsPath, log_, trace_);
    physics_ = createBulletWorld(*this);
    audio_ = std::make_unique<AudioSystem>(*this);
    ui_ = std::make_unique<UiSystem>(*this);
    device_ = std::make_unique<Device>();
    scenes_ = std::make_unique<SceneManager>(*this);
    drawing_ = std::make_unique<Drawing>();
    scene_ = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
    // Components may reach services while they are torn down, so the scene goes first.
    scene_->clear();
    scheduler_.clear();
    scene_.reset();
    scenes_.reset();
    ui_.reset();
    audio_.reset();
    physics_.reset();
}

void Engine::resetScene() {
    scene_->clear(/*traced=*/true);
    scheduler_.clear();
    pendingStart_.clear();
    copyStarts_.clear();
    batchRoots_.clear();
    compactComponents();
}

namespace {
// Components ahead of a per-frame walk that are fetched: about as many as it gets through in
// the time a miss to memory takes.
constexpr size_t kWalkAhead = 32;
}  // namespace

template <class Fn>
void Engine::forEachActive(const std::vector<Component*>& list, Fn fn) {
    // Components added during the pass wait for the next one.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        // A walk does too little per component for memory to keep up on its own: fetching one
        // well ahead while this one runs keeps a big scene from waiting on each. Its first two
        // lines' worth, which straddle three unless it starts on a line (pooled ones do, those
        // from the heap need not): a hook's own fields follow the common part.
        if (i + kWalkAhead < n)
            if (const char* ahead = reinterpret_cast<const char*>(list[i + kWalkAhead])) {
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
                __builtin_prefetch(ahead + 127);
            }
        Component* c = list[i];
        if (c && c->started_ && c->enabledState_ && !c->destroyed_) fn(*c);
    }
}

void Engine::step(float dt) {
    // 1. time
    time_.beginFrame(dt);

    // 2. physics, one fixed step at a time
    while (time_.hasFixedStep()) {
        startCopies();
        time_.setInFixedStep(true);
        forEachActive(fixedUpdaters_, [](Component& c) { c.fixedUpdate(); });
        physics_->step(Time::kFixedStep);
        scheduler_.resumeFixedStep();
        time_.setInFixedStep(false);
        time_.consumeFixedStep();
    }

    // 3. input, application pause, UI pointer routing
    input_.sample();
    framePauses_.clear();
    if (!pendingPause_.empty()) {
        framePauses_.swap(pendingPause_);
        for (bool p : framePauses_) {
            const size_t n = components_.size();
            for (size_t i = 0; i < n; ++i)
                if (Component* c = components_[i]; c && c->enabledState_ && !c->destroyed_) c->onApplicationPause(p);
        }
    }
    ui_->processPointer();

    // 4. first activation
    runStarts();

    // 5. per-frame calls, then the services that follow them
    forEachActive(updaters_, [](Component& c) { c.update(); });
    audio_->update();
    ui_->update();

    // 6. sequences and delayed calls
    scheduler_.resumeFrame();

    // 7. after-frame calls
    forEachActive(lateUpdaters_, [](Component& c) { c.lateUpdate(); });

    // 8. draw
    if (drawHook_) {
        ui_->showPointerStates();
        drawHook_();
    }

    // 9. end of frame
    scheduler_.resumeEndOfFrame();

    // 10. destruction, then any scene load asked for during the frame
    scene_->destroyDue();
    scenes_->processPending();
    compactComponents();
    time_.endFrame();
}

void Engine::startCopies() {
    // A template copy (a ball) starts before the step that first moves it, so its start-up (a
    // speed limit) holds from that step on. The rest of what was activated waits for the first
    // activation of the frame order.
    if (copyStarts_.empty()) return;
    copyScratch_.clear();
    copyScratch_.swap(copyStarts_);
    for (const Ref<Component>& r : copyScratch_) {
        Component* c = r.get();
        if (!c || c->started_ || c->destroyed_ || !c->enabledState_) continue;
        c->started_ = true;
        c->start();
    }
}

void Engine::startBeforeNextStep(SceneObject& copy) {
    std::vector<SceneObject*> tree;
    copy.collectTree(tree, true);
    for (SceneObject* o : tree)
        for (auto& c : o->components()) copyStarts_.emplace_back(c.get());
}

void Engine::runStarts() {
    // The components of inactive panels wait in the list for as long as the panel stays shut:
    // it is walked only when something was added or enabled since the last walk.
    if (!startsDue_) return;
    startsDue_ = false;
    bool progress = true;
    while (progress && !pendingStart_.empty()) {
        progress = false;
        // Swapping with a kept scratch list reuses both buffers: the components of inactive
        // panels wait here every frame and must not cost an allocation each time.
        std::vector<Ref<Component>>& pending = startScratch_;
        pending.clear();
        pending.swap(pendingStart_);
        for (size_t i = 0; i < pending.size(); ++i) {
            Component* c = pending[i].get();
            if (!c || c->started_ || c->destroyed_) continue;
            if (!c->enabledState_) {
                pendingStart_.push_back(pending[i]);
                continue;
            }
            c->started_ = true;
            c->start();
            progress = true;
        }
    }
}

void Engine::registerComponent(Component& c) {
    c.engineSlot_ = static_cast<uint32_t>(components_.size());
    components_.push_back(&c);
    for (int h = 0; h < 3; ++h)
        if (c.hooks_ & (1 << h)) {
            c.hookSlots_[h] = static_cast<uint32_t>(hookLists_[h]->size());
            hookLists_[h]->push_back(&c);
        }
    pendingStart_.emplace_back(c);
    startsDue_ = true;
    if (batchDepth_ > 0) {
        batchRoots_.emplace_back(&c.object());
        return;
    }
    if (c.object().activeInHierarchy() && !c.enabledState_) {
        c.enabledState_ = true;
        c.onEnable();
    }
}

void Engine::unregisterComponent(Component& c) {
    if (c.destroyed_) return;
    scheduler_.stopFor(c);
    scheduler_.cancelInvokes(c);
    if (c.enabledState_) {
        c.enabledState_ = false;
        c.onDisable();
    }
    c.destroyed_ = true;
    c.onDestroy();
    if (c.engineSlot_ < components_.size() && components_[c.engineSlot_] == &c) components_[c.engineSlot_] = nullptr;
    for (int h = 0; h < 3; ++h) {
        std::vector<Component*>& list = *hookLists_[h];
        if (c.hookSlots_[h] < list.size() && list[c.hookSlots_[h]] == &c) list[c.hookSlots_[h]] = nullptr;
    }
    componentsDirty_ = true;
}

void Engine::compactComponents() {
    if (!componentsDirty_) return;
    size_t kept = 0;
    for (Component* c : components_)
        if (c) {
            c->engineSlot_ = static_cast<uint32_t>(kept);
            components_[kept++] = c;
        }
    components_.resize(kept);
    for (int h = 0; h < 3; ++h) {
        std::vector<Component*>& list = *hookLists_[h];
        size_t k = 0;
        for (Component* c : list)
            if (c) {
                c->hookSlots_[h] = static_cast<uint32_t>(k);
                list[k++] = c;
            }
        list.resize(k);
    }
    componentsDirty_ = false;
}

void Engine::refreshActivation(SceneObject& root) {
    if (batchDepth_ > 0) {
        batchRoots_.emplace_back(&root);
        return;
    }
    // Top-down, each object's state from its parent's: linear in the subtree however deep.
    std::vector<std::pair<Ref<SceneObject>, bool>> order;
    std::vector<std::pair<SceneObject*, bool>> stack{{&root, root.parent() ? root.parent()->activeInHierarchy() : true}};
    while (!stack.empty()) {
        auto [o, parentActive] = stack.back();
        stack.pop_back();
        const bool active = parentActive && o->activeSelf() && !o->destroyPending_ && !o->isTemplate_;
        order.emplace_back(Ref<SceneObject>(o), active);
        for (size_t i = o->children_.size(); i-- > 0;) stack.emplace_back(o->children_[i], active);
    }
    for (auto& [r, active] : order) {
        SceneObject* o = r.get();
        if (!o) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.destroyed_ || c.enabledState_ == active) continue;
            c.enabledState_ = active;
            if (active) {
                startsDue_ |= !c.started_;
                c.onEnable();
            } else {
                scheduler_.stopFor(c);
                c.onDisable();
            }
        }
    }
}

void Engine::endActivationBatch() {
    assert(batchDepth_ > 0);
    if (--batchDepth_ > 0) return;
    std::vector<Ref<SceneObject>> roots;
    roots.swap(batchRoots_);
    // A subtree is refreshed once, from its topmost object in the batch: a chain built object
    // by object would otherwise be walked once per link.
    std::unordered_set<const SceneObject*> queued;
    queued.reserve(roots.size());
    for (auto& r : roots)
        if (SceneObject* o = r.get()) queued.insert(o);
    std::unordered_set<const SceneObject*> done;
    done.reserve(roots.size());
    for (auto& r : roots) {
        SceneObject* o = r.get();
        if (!o || !done.insert(o).second) continue;
        bool covered = false;
        for (const SceneObject* p = o->parent(); p && !covered; p = p->parent()) covered = queued.count(p) > 0;
        if (!covered) refreshActivation(*o);
    }
}

bool Engine::callMethod(Component& c, std::string_view method) {
    const TypeInfo* t = c.typeInfo();
    const MethodInfo* m = t ? t->method(method) : nullptr;
    if (!m || !m->call) {
        log_.warning("no method '" + std::string(method) + "' on " + (t ? t->name : std::string("component")));
        return false;
    }
    m->call(c);
    return true;
}

void Engine::setDevice(std::unique_ptr<Device> d) { device_ = d ? std::move(d) : std::make_unique<Device>(); }

}  // namespace swish
