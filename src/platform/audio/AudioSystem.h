#pragma once
// Audio service: the clip library, mixers and the output backend. (Interface grows with the
// audio module; the engine calls only what is declared here.)
namespace swish {

class Engine;

class AudioSystem {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem();
    void update();  // engine: after the per-frame calls

private:
    Engine& engine_;
};

}  // namespace swish
