#pragma once
// A component that writes "<frame>:<label><call>" for each call the engine makes on it, into
// a log shared by the test, and runs test-provided actions at start and update.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/SceneObject.h"

namespace swish::test {

class Recorder : public Component {
public:
    explicit Recorder(SceneObject& o) : Component(o) {}

    std::vector<std::string>* log = nullptr;
    std::string label;
    bool recordFixed = true;
    std::function<void(Recorder&)> onStart, onUpdate, onDestroyed;
    int starts = 0, updates = 0, destroys = 0, pings = 0;
    int64_t startFrame = -1, firstUpdateFrame = -1;

    int64_t frame() const { return object().engine().time().frameCount(); }
    void rec(const std::string& what) {
        if (log) log->push_back(std::to_string(frame()) + ":" + label + what);
    }
    void start() override {
        ++starts;
        startFrame = frame();
        rec("start");
        if (onStart) onStart(*this);
    }
    void update() override {
        if (updates++ == 0) firstUpdateFrame = frame();
        rec("update");
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override { rec("late"); }
    void fixedUpdate() override {
        if (recordFixed) rec("fixed");
    }
    void onDestroy() override {
        ++destroys;
        if (onDestroyed) onDestroyed(*this);
    }
    void ping() {
        ++pings;
        rec("ping");
    }
    void pong() { rec("pong"); }

    static void registerIn(ComponentRegistry& r) {
        r.add<Recorder>("Recorder").method("ping", &Recorder::ping).method("pong", &Recorder::pong);
    }
};

// Counts live coroutine frames: put one in a sequence's body; its destructor runs when the
// scheduler destroys the frame.
struct FrameGuard {
    int* live;
    explicit FrameGuard(int* n) : live(n) { ++*live; }
    ~FrameGuard() { --*live; }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
};

}  // namespace swish::test
