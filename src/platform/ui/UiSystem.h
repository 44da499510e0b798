#pragma once
// User-interface service: canvas scaling, pointer routing to buttons and sliders, and the
// screen fader used by scene transitions.
namespace swish {

class Engine;

class UiSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    void processPointer();  // engine: right after input is sampled
    void update();          // engine: after the per-frame calls (fader)

private:
    Engine& engine_;
};

}  // namespace swish
