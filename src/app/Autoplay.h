#pragma once
// The built-in player: it uses only the input a person has (pointer presses, moves and
// releases on the screen), chosen by predicting the ball's flight.
#include <cstdint>
#include <memory>

namespace swish {

class Engine;

// Feeds input before a frame is stepped (autoplay; the input-script player has its own path).
class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    // Called before engine.step() of every frame, after scripted input for that frame.
    virtual void beforeFrame(Engine& engine) = 0;
};

// skill 1: aims as well as it can; lower values widen its aim error.
std::unique_ptr<FrameDriver> makeAutoplay(float skill, uint64_t seed);

}  // namespace swish
