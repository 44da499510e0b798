#include <iostream>
#include <memory>
#include <string_view>

#include "app/CommandLine.h"
#include "app/CurvesCommand.h"
#include "app/Runner.h"
#include "platform/runtime/Engine.h"
#ifdef SWISH_HAS_WINDOW
#include "platform/audio/AudioSystem.h"
#include "platform/window/Window.h"
#endif

namespace swish {
namespace {

#ifdef SWISH_HAS_WINDOW
// The GLFW/OpenGL/OpenAL front end, only in builds that have it.
class WindowFrontEnd final : public FrontEnd {
public:
    bool open(const RunOptions& o, std::string& error) override {
        WindowConfig cfg;
        cfg.width = o.width;
        cfg.height = o.height;
        cfg.keepFrames = !o.screenshot.empty();
        window_ = Window::open(cfg, error);
        return window_ != nullptr;
    }
    void attach(Engine& engine, std::ostream& err) override {
        std::string e;
        if (auto out = openAudioOutput(e)) engine.audio().setOutput(std::move(out));
        else err << "swish: no audio device (" << e << "); the game runs silent\n";
        engine.setDrawHook([this, &engine] { window_->draw(engine); });
    }
    bool shouldClose() const override { return window_->shouldClose(); }
    float poll(Engine& engine) override {
        const float dt = static_cast<float>(window_->pollEvents(engine));
        engine.setScreenSize(window_->framebufferSize());
        return dt;
    }
    void present() override { window_->present(); }
    bool screenshot(const std::string& path, std::string& error) override {
        return window_->saveScreenshot(path, error);
    }

private:
    std::unique_ptr<Window> window_;
};
#endif

}  // namespace
}  // namespace swish

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "curves") return swish::runCurvesCommand(argc - 1, argv + 1, std::cout, std::cerr);
    swish::RunOptions options;
    if (int code = swish::parseCommandLine(argc, argv, options, std::cout, std::cerr); code >= 0) return code;
#ifdef SWISH_HAS_WINDOW
    swish::WindowFrontEnd window;
    return swish::runGame(options, std::cerr, &window);
#else
    return swish::runGame(options, std::cerr, nullptr);
#endif
}
