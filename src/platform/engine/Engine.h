#pragma once
// One engine: the running scene and its services. `step(dt)` advances one frame; the headless
// runner, the window and every test drive the same step. Engines share nothing, so two can run
// side by side. The frame order:
//   1. time (frame time capped at 1/3 s; scaled time advances by dt x time scale)
//   2. fixed steps of 0.02 scaled seconds: start of the template copies made since the last
//      step, fixedUpdate, physics step and reports, then the sequences waiting for a physics
//      step
//   3. input sampled, application pause delivered, UI pointer routing
//   4. start of every component activated since the last frame
//   5. update, then audio and UI services
//   6. sequences (next frame, scaled and real waits) and delayed calls that are due
//   7. lateUpdate
//   8. draw (window only)
//   9. sequences waiting for the end of the frame
//  10. due destruction, then a scene load asked for during the frame
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineObject.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Vec.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Scheduler.h"
#include "platform/runtime/Time.h"
#include "platform/trace/Trace.h"

namespace swish {

class PhysicsWorld;
class Scene;
class SceneObject;
class ComponentRegistry;
class AudioSystem;
class UiSystem;
class SettingsStore;
class SceneManager;
class Device;
class Component;
class Drawing;

struct EngineConfig {
    uint64_t seed = 1;
    Vec2 screenSize{1280, 720};
    std::string settingsPath;  // empty: in-memory settings
    bool echoWarnings = true;  // warnings to standard error
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void step(float dt);

    // --- services ---
    ObjectTable& objects() { return objects_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Scene& scene() { return *scene_; }
    Scheduler& scheduler() { return scheduler_; }
    Trace& trace() { return trace_; }
    Log& log() { return log_; }
    ComponentRegistry& registry() { return *registry_; }
    PhysicsWorld& physics() { return *physics_; }
    AudioSystem& audio() { return *audio_; }
    UiSystem& ui() { return *ui_; }
    SettingsStore& settings() { return *settings_; }
    SceneManager& scenes() { return *scenes_; }
    Drawing& drawing() { return *drawing_; }  // what the game tells the renderer
    Device& device() { return *device_; }
    void setDevice(std::unique_ptr<Device> d);

    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 s) { screen_ = s; }
    // The application went to the background (true) or came back (false); delivered to every
    // active component at the next input phase.
    void sendApplicationPause(bool paused) { pendingPause_.push_back(paused); }
    // The pauses (true) and resumes (false) delivered in the current or last stepped frame,
    // whoever sent them (what --record writes).
    const std::vector<bool>& pausesThisFrame() const { return framePauses_; }

    // Called between the after-frame calls and the end of the frame (the window draws here).
    void setDrawHook(std::function<void()> hook) { drawHook_ = std::move(hook); }

    // Replaces the running scene with an empty one (scene loading builds into it).
    void resetScene();

    // --- lifecycle plumbing (scene graph and components) ---
    void registerComponent(Component& c);
    void unregisterComponent(Component& c);
    // Calls onEnable/onDisable (and stops sequences) where activeInHierarchy changed below obj.
    void refreshActivation(SceneObject& obj);
    // While a batch is open, new components and objects are enabled only when it closes (the
    // loader sets all fields first).
    void beginActivationBatch() { ++batchDepth_; }
    void endActivationBatch();
    uint64_t nextPoseStamp() { return ++poseStamp_; }
    // A template copy's components start before the next physics step rather than at the next
    // first activation (Scene::instantiate asks for it).
    void startBeforeNextStep(SceneObject& copy);

    // Calls a registered method by name now; logs a warning when the type has no such method.
    bool callMethod(Component& c, std::string_view method);

private:
    void runStarts();
    void startCopies();
    template <class Fn>
    void forEachActive(const std::vector<Component*>& list, Fn fn);
    void compactComponents();

    EngineConfig config_;
    ObjectTable objects_;
    Time time_;
    Trace trace_;
    Log log_;
    Input input_;
    Random random_;
    Scheduler scheduler_;
    std::unique_ptr<ComponentRegistry> registry_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Drawing> drawing_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Scene> scene_;

    std::vector<Component*> components_;  // creation order; null where destroyed
    // The components whose type has the hook, in creation order; null where destroyed.
    std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_;
    // By the bit of Component::Hook: fixed step, update, late update.
    std::vector<Component*>* const hookLists_[3] = {&fixedUpdaters_, &updaters_, &lateUpdaters_};
    std::vector<Ref<Component>> pendingStart_, startScratch_, copyStarts_, copyScratch_;
    std::vector<Ref<SceneObject>> batchRoots_;
    std::function<void()> drawHook_;
    std::vector<bool> pendingPause_, framePauses_;
    bool componentsDirty_ = false;
    bool startsDue_ = false;  // a component was added or enabled since the last first-activation pass
    int batchDepth_ = 0;
    uint64_t poseStamp_ = 1;
    Vec2 screen_;
};

}  // namespace swish
