#include <iostream>
#include <memory>
#include <string_view>

#include "app/CommandLine.h"
#include "app/CurvesCommand.h"
#include "app/Runner.h"
#include "platform/engine/Engine.h"
#ifdef SWISH_HAS_WINDOW
#include "platform/audio/AudioSystem.h"
#include "platform/frontend/Window.h"
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "platform/camera/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiSystem.h"
#include "platform/web/WebStorage.h"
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
        cfg.renderScale = o.renderScale;
        audio_ = openAudioOutputAsync();
        window_ = Window::open(cfg, error);
        return window_ != nullptr;
    }
    void attach(Engine& engine, std::ostream& err) override {
        OpenedAudio a = audio_.get();
        if (a.output) engine.audio().setOutput(std::move(a.output));
        else err << "swish: no audio device (" << a.error << "); the game runs silent\n";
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
    std::future<OpenedAudio> audio_;
    std::unique_ptr<Window> window_;
};
#endif

#ifdef __EMSCRIPTEN__
// In a browser the page owns the loop and calls back once per display frame; the run lives on
// after main() returns.
struct WebRun {
    RunOptions options;
    WindowFrontEnd window;
    std::unique_ptr<GameRun> run;
    std::unique_ptr<WebStorage> storage;
    bool done = false;
};

void finished(int code) {
    EM_ASM({ Module.swishFinished($0); }, code);
}

void webFrame(void* arg) {
    auto& web = *static_cast<WebRun*>(arg);
    if (web.done) return;
    const bool more = web.run->frame();
    web.storage->check();
    if (more) return;
    web.done = true;
    emscripten_cancel_main_loop();
    const int code = web.run->failed() ? web.run->exitCode() : web.run->finish();
    web.storage->check();
    finished(code);
}

WebRun* g_web = nullptr;  // the browser's one run, for the page's queries

int runInBrowser(const RunOptions& options) {
    if (options.headless) {  // frames back to back, as natively (and identically under Node)
        const int code = runGame(options, std::cerr, nullptr);
        WebStorage(options.settings).save();
        finished(code);
        return code;
    }
    static WebRun web{options, {}, nullptr, nullptr, false};
    web.run = std::make_unique<GameRun>(web.options, std::cerr, &web.window);
    if (!web.run->start()) {
        finished(web.run->exitCode());
        return web.run->exitCode();
    }
    web.storage = std::make_unique<WebStorage>(web.options.settings);
    g_web = &web;
    emscripten_set_main_loop_arg(webFrame, &web, 0, false);
    return 0;
}
#endif

}  // namespace
}  // namespace swish

#ifdef __EMSCRIPTEN__
// One frame outside the browser's loop (the window asks for it when the page is hidden).
extern "C" EMSCRIPTEN_KEEPALIVE void swish_frame_now() {
    if (swish::g_web) swish::webFrame(swish::g_web);
}

// Where the page shows an object, for tests that tap on it the way an input script's `click`
// does: a UI object's centre, else a scene object's position through the main camera. Returns
// {found, x, y} in screen pixels (origin bottom-left).
extern "C" EMSCRIPTEN_KEEPALIVE const float* swish_locate(const char* name) {
    static float out[3];
    out[0] = 0;
    swish::Engine* engine = swish::g_web ? swish::g_web->run->engine() : nullptr;
    if (!engine || !name) return out;
    swish::Vec2 p;
    if (engine->ui().screenCenterOf(name, p)) {
        out[0] = 1, out[1] = p.x, out[2] = p.y;
    } else if (swish::SceneObject* o = engine->scene().find(name); o && o->activeInHierarchy()) {
        if (swish::Camera* cam = swish::Camera::main(*engine)) {
            const swish::Vec3 s = cam->worldToScreenPoint(o->position());
            if (s.z > 0) out[0] = 1, out[1] = s.x, out[2] = s.y;
        }
    }
    return out;
}
#endif

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "curves") return swish::runCurvesCommand(argc - 1, argv + 1, std::cout, std::cerr);
    swish::RunOptions options;
    if (int code = swish::parseCommandLine(argc, argv, options, std::cout, std::cerr); code >= 0) {
#ifdef __EMSCRIPTEN__
        swish::finished(code);
#endif
        return code;
    }
#ifdef __EMSCRIPTEN__
    return swish::runInBrowser(options);
#elif defined(SWISH_HAS_WINDOW)
    swish::WindowFrontEnd window;
    return swish::runGame(options, std::cerr, &window);
#else
    return swish::runGame(options, std::cerr, nullptr);
#endif
}
