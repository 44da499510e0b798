#pragma once
// The window front end: a GLFW window with an OpenGL 3.3 core context that draws the running
// scene (meshes, UI, particles, the fade cover) and feeds real input into the engine. It only
// reads the engine's model. Interface fixed; implementation in this folder.
#include <future>
#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/math/Vec.h"

namespace swish {

class Engine;

struct WindowConfig {
    int width = 1280;
    int height = 720;
    std::string title = "Swish";
    // Let saveScreenshot write the last frame (for --screenshot). The renderer keeps its frame
    // until the next one, so only the screenshot itself reads it back.
    bool keepFrames = false;
    // > 0: the 3D scene always at this share of the device pixels a side (0.5..1), for pictures
    // that must come out the same; 0: the share adapts to hold the display's refresh.
    float renderScale = 0;
};

class Window {
public:
    // nullptr and a message when there is no display or no usable GL 3.3 context.
    static std::unique_ptr<Window> open(const WindowConfig& cfg, std::string& error);
    virtual ~Window() = default;

    virtual bool shouldClose() const = 0;
    // Polls window events and queues them into engine.input() (mouse as the primary pointer,
    // Escape and Home keys) and engine.sendApplicationPause() (iconified or unfocused, and back).
    // F11 toggles full screen. Returns real seconds since the previous call (0 on the first).
    virtual double pollEvents(Engine& engine) = 0;
    // Draws the engine's current scene (call from the engine's draw hook).
    virtual void draw(Engine& engine) = 0;
    virtual void present() = 0;
    // Writes the last drawn frame as PNG (needs keepFrames).
    virtual bool saveScreenshot(const std::string& path, std::string& error) = 0;
    virtual Vec2 framebufferSize() const = 0;
    // The share of the device pixels a side the last frame's 3D scene was drawn at.
    virtual float sceneScale() const { return 1; }
    // Lets go of every GL object and makes them all again, as after a lost context.
    virtual bool recreateGraphics(std::string& error) { return true; }
    // Full screen on the window's monitor (the primary one), or back to the window it was.
    // A front end without windows to resize keeps the defaults.
    virtual void setFullScreen(bool on) {}
    virtual bool fullScreen() const { return false; }
};

// OpenAL output; nullptr and a message when there is no audio device.
std::unique_ptr<AudioOutput> openAudioOutput(std::string& error);

// The same on a worker: opening the device takes about ten milliseconds, which the wait for
// the display and the GL context can hide.
struct OpenedAudio {
    std::unique_ptr<AudioOutput> output;
    std::string error;
};
std::future<OpenedAudio> openAudioOutputAsync();

}  // namespace swish
