#pragma once
// Frame timing. Times are kept in double internally so long runs do not drift; the game reads
// 32-bit floats.
#include <functional>
#include <cstdint>

namespace swish {


class Time {
public:
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;
    // The shortest frame time a run may ask for (--dt, a script's dt line): below it a run of
    // some seconds would take more frames than it can finish, and a denormal none at all.
    static constexpr float kMinFrameTime = 1e-4f;

    // Scaled frame time; inside a physics step it reads the fixed step.
    float deltaTime() const { return inFixedStep_ ? kFixedStep : static_cast<float>(scaledDt_); }
    float smoothDeltaTime() const { return static_cast<float>(smoothDt_); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDt_); }
    // Scaled game time of this frame (the same all through the frame).
    float time() const { return static_cast<float>(scaledTime_); }
    double timeAsDouble() const { return scaledTime_; }
    float realtimeSinceStartup() const { return static_cast<float>(realTime_); }
    double realtimeAsDouble() const { return realTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s);
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // The frame being run; between frames, the number of the next one (= frames run so far).
    int64_t frameCount() const { return frame_; }
    // True from the start of a frame's time phase to the end of its destruction phase.
    bool inFrame() const { return inFrame_; }
    // How far scaled time has run past the last physics step, in steps (0 up to 1): what is
    // drawn sits that far between a body's last two steps.
    float stepFraction() const;

    // Engine side.
    void beginFrame(double dt);
    // Told each change of the time scale (the trace records it).
    void onTimeScaleChange(std::function<void(float)> f) { scaleChanged_ = std::move(f); }
    void setInFixedStep(bool on) { inFixedStep_ = on; }
    bool hasFixedStep() const;
    void consumeFixedStep();
    void endFrame() {
        ++frame_;
        inFrame_ = false;
    }

private:
    double scaledDt_ = 0, unscaledDt_ = 0, smoothDt_ = 0;
    double scaledTime_ = 0, realTime_ = 0;
    double accumulator_ = 0;
    float timeScale_ = 1;
    int targetFrameRate_ = -1;
    int64_t frame_ = 0;
    bool inFixedStep_ = false;
    bool inFrame_ = false;
    bool smoothSeeded_ = false;
    std::function<void(float)> scaleChanged_;
};

}  // namespace swish
