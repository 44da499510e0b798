#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include "platform/engine/Engine.h"
#include "platform/ui/UiSystem.h"
#include "platform/gl/GlFunctions.h"
#include "platform/gl/Renderer.h"
#include "platform/frontend/Window.h"
#include "platform/desktop/DriverPreload.h"
#include "platform/desktop/WarmHeap.h"
#include "platform/desktop/WindowInput.h"

namespace swish {
namespace {

std::string g_glfwError;  // the last message GLFW reported; GLFW gives no other channel
int g_openWindows = 0;

void onGlfwError(int, const char* message) { g_glfwError = message ? message : "unknown error"; }

// The game reads no typed text, so the X input method GLFW opens needs no compose sequences.
// Unless told which table to use, libX11 parses the locale's whole Compose file (thousands of
// lines, about a tenth of the start before the context on a software renderer) while GLFW
// initialises. A player who names a table keeps it. Left set: unsetting would race the
// audio worker, which reads the environment while the display comes up.
void skipComposeTable() {
    if (!std::getenv("XCOMPOSEFILE")) ::setenv("XCOMPOSEFILE", "/dev/null", 0);
}
// Before main, while the process has one thread: setenv while the audio worker or the GL
// driver's loader reads the environment is a crash.
[[maybe_unused]] const bool g_composeTableSkipped = (skipComposeTable(), true);

class GlfwWindow final : public Window {
public:
    GlfwWindow(GLFWwindow* w, bool keepFrames, float renderScale)
        : window_(w), keepFrames_(keepFrames), renderScale_(renderScale) {
        glfwSetWindowUserPointer(w, this);
        glfwSetMouseButtonCallback(w, [](GLFWwindow* win, int button, int action, int) {
            GlfwWindow* me = self(win);
            double x = 0, y = 0;
            glfwGetCursorPos(win, &x, &y);
            if (me->engine_) me->input_.mouseButton(*me->engine_, button, action, x, y);
        });
        glfwSetCursorPosCallback(w, [](GLFWwindow* win, double x, double y) {
            if (GlfwWindow* me = self(win); me->engine_) me->input_.cursorMoved(*me->engine_, x, y);
        });
        glfwSetKeyCallback(w, [](GLFWwindow* win, int key, int, int action, int) {
            if (GlfwWindow* me = self(win); me->engine_) me->input_.key(*me->engine_, key, action);
        });
        glfwSetWindowIconifyCallback(w, [](GLFWwindow* win, int iconified) {
            self(win)->input_.iconified(iconified == GLFW_TRUE);
        });
        glfwSetWindowFocusCallback(w, [](GLFWwindow* win, int focused) {
            self(win)->input_.focused(focused == GLFW_TRUE);
        });
    }

    ~GlfwWindow() override {
        glfwMakeContextCurrent(window_);
        renderer_.reset();  // GL objects go while the context lives
        glfwDestroyWindow(window_);
        if (--g_openWindows == 0) glfwTerminate();
    }

    bool init(std::string& error, Renderer::Prepared& prepared) {
        renderer_ = std::make_unique<Renderer>();
        std::string warning;
        if (!renderer_->init(error, warning, keepFrames_, &prepared)) return false;
        if (!warning.empty()) std::fprintf(stderr, "swish: %s\n", warning.c_str());
        renderer_->resolution() = ResolutionController(renderScale_);
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (mode && mode->refreshRate > 0) renderer_->resolution().setRefreshInterval(1.0 / mode->refreshRate);
        return true;
    }

    bool shouldClose() const override { return glfwWindowShouldClose(window_); }

    double pollEvents(Engine& engine) override {
        int ww = 0, wh = 0;
        glfwGetWindowSize(window_, &ww, &wh);
        input_.setSizes({float(ww), float(wh)}, framebufferSize());
        engine_ = &engine;
        glfwPollEvents();
        engine_ = nullptr;
        input_.sendPause(engine);
        if (input_.takeFullScreenToggle()) setFullScreen(!fullScreen());
        engine.setScreenSize(framebufferSize());
        double now = glfwGetTime();
        double dt = lastPoll_ < 0 ? 0 : now - lastPoll_;
        lastPoll_ = now;
        return dt;
    }

    void draw(Engine& engine) override {
        glfwMakeContextCurrent(window_);
        int w = 0, h = 0;
        glfwGetFramebufferSize(window_, &w, &h);
        if (w <= 0 || h <= 0) return;  // iconified
        renderer_->draw(engine, w, h, engine.ui().fadeCover());
    }

    void present() override {
        glfwSwapBuffers(window_);
        const double now = glfwGetTime();
        if (lastPresent_ >= 0) renderer_->resolution().frame(now - lastPresent_);
        lastPresent_ = now;
    }

    float sceneScale() const override { return renderer_->drawnBudget().scale; }

    bool recreateGraphics(std::string& error) override {
        glfwMakeContextCurrent(window_);
        renderer_->releaseResources();
        return renderer_->createResources(error);
    }

    // The renderer keeps its last frame until the next one, so only a screenshot reads it
    // back and no frame costs a copy.
    bool saveScreenshot(const std::string& path, std::string& error) override {
        if (!keepFrames_) {
            error = "the window was opened without keeping frames";
            return false;
        }
        glfwMakeContextCurrent(window_);
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        if (!renderer_->readFrame(rgb, w, h)) {
            error = "no frame has been drawn yet";
            return false;
        }
        if (!stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3)) {
            error = "cannot write " + path;
            return false;
        }
        return true;
    }

    Vec2 framebufferSize() const override {
        int w = 0, h = 0;
        glfwGetFramebufferSize(window_, &w, &h);
        return {float(w), float(h)};
    }

    void setFullScreen(bool on) override {
        if (on == fullScreen()) return;
        if (on) {
            GLFWmonitor* monitor = glfwGetPrimaryMonitor();
            const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
            if (!mode) return;  // no monitor to fill: stay windowed
            glfwGetWindowPos(window_, &windowed_[0], &windowed_[1]);
            glfwGetWindowSize(window_, &windowed_[2], &windowed_[3]);
            glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
        } else {
            glfwSetWindowMonitor(window_, nullptr, windowed_[0], windowed_[1], windowed_[2], windowed_[3], GLFW_DONT_CARE);
        }
    }

    bool fullScreen() const override { return glfwGetWindowMonitor(window_) != nullptr; }

private:
    static GlfwWindow* self(GLFWwindow* w) { return static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w)); }

    GLFWwindow* window_;
    std::unique_ptr<Renderer> renderer_;
    WindowInput input_;
    Engine* engine_ = nullptr;  // set while events are polled
    double lastPoll_ = -1, lastPresent_ = -1;
    bool keepFrames_;
    float renderScale_;
    int windowed_[4] = {0, 0, 1280, 720};  // x, y, width, height to return to from full screen
};

// Mesa unloads its driver when the display closes, before LeakSanitizer looks at the heap:
// what the driver still held then reads as leaked, from a library without a name. Kept loaded
// to the end its memory stays reachable, and any real leak of its own carries its name (which
// tests/lsan.supp can name).
void keepGlDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            const bool dri = name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0;
            if (dri || name.find("/libgallium") != std::string::npos)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& d : drivers) ::dlopen(d.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowConfig& cfg, std::string& error) {
    // The GL driver is loaded, and textures and fonts are made, while the display connection
    // and the GL context come up, which on a software renderer is the longest wait of the start.
    const std::future<bool> driver = preloadGlDriver();
    std::future<Renderer::Prepared> prepared = std::async(std::launch::async, &Renderer::prepare);
    // And the memory the renderer's first frame will take on this thread is faulted in.
    WarmHeap warm(WarmHeap::forFirstFrame(cfg.width, cfg.height));
    glfwSetErrorCallback(onGlfwError);
    g_glfwError.clear();
    skipComposeTable();  // done before main: only a read now, unless something unset it since
    if (!glfwInit()) {
        error = "no display: " + (g_glfwError.empty() ? std::string("GLFW could not initialise") : g_glfwError);
        return nullptr;
    }
    ++g_openWindows;
    auto fail = [&](std::string why) -> std::unique_ptr<Window> {
        error = std::move(why);
        if (--g_openWindows == 0) glfwTerminate();
        return nullptr;
    };
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);  // the renderer draws into its own frame and only copies colour here
    // GLX (GLFW's default), not EGL: on Mesa's software renderer EGL made the context about 40 ms
    // sooner but presented each frame by sending it through the X connection, 2-4 ms a frame
    // against under 1 ms.
    GLFWwindow* w = glfwCreateWindow(cfg.width, cfg.height, cfg.title.c_str(), nullptr, nullptr);
    if (!w) return fail("no usable OpenGL 3.3 core context: " + g_glfwError);
    glfwMakeContextCurrent(w);
    glfwSwapInterval(1);
    keepGlDriverLoaded();
    std::string why;
    if (!gl::load(why)) {
        glfwDestroyWindow(w);
        return fail("no usable OpenGL 3.3 core context: " + why);
    }
    auto win = std::make_unique<GlfwWindow>(w, cfg.keepFrames, cfg.renderScale);  // owns w and one count of g_openWindows from here
    Renderer::Prepared ready = prepared.get();
    warm.release();
    if (!win->init(why, ready)) {
        error = "no usable OpenGL 3.3 core context: " + why;
        return nullptr;
    }
    return win;
}

}  // namespace swish
