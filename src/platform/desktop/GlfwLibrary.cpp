// GLFW, opened when the first window is. The functions below stand in for the library's own
// (this program is not linked with it) and forward to them once it is open.
#include <GLFW/glfw3.h>

#include "platform/desktop/SharedLibrary.h"

namespace swish {
namespace {

// One instance serves every function below. Constructing it only stores the name; the first symbol
// lookup opens the file. The handle is never closed, so function pointers kept by the forwards
// stay valid even after glfwTerminate and a second glfwInit.
SharedLibrary& glfwLibrary() {
    static SharedLibrary lib("libglfw.so.3");
    return lib;
}

GLFWerrorfun g_errorCallback = nullptr;  // kept so that a missing library can still be reported

}  // namespace
}  // namespace swish

// Resolved on first use; every entry has the header's own signature.
#define SWISH_GLFW_FORWARD(ret, name, params, args)                                     \
    extern "C" ret name params {                                                        \
        static const auto fn = swish::glfwLibrary().required<decltype(&::name)>(#name); \
        return fn args;                                                                 \
    }

// These forwards go through required(), which aborts the process when the library or the function
// is missing, so they may be called only after glfwInit has succeeded. decltype(&::name) supplies
// just the type; the address comes from the library's own handle, so a forward does not call
// itself. Each looks its function up once and keeps it in a static.
SWISH_GLFW_FORWARD(GLFWwindow*, glfwCreateWindow, (int w, int h, const char* t, GLFWmonitor* m, GLFWwindow* s), (w, h, t, m, s))
SWISH_GLFW_FORWARD(void, glfwDefaultWindowHints, (void), ())
SWISH_GLFW_FORWARD(void, glfwDestroyWindow, (GLFWwindow* w), (w))
SWISH_GLFW_FORWARD(void, glfwGetCursorPos, (GLFWwindow* w, double* x, double* y), (w, x, y))
SWISH_GLFW_FORWARD(void, glfwGetFramebufferSize, (GLFWwindow* w, int* x, int* y), (w, x, y))
SWISH_GLFW_FORWARD(GLFWmonitor*, glfwGetPrimaryMonitor, (void), ())
SWISH_GLFW_FORWARD(GLFWglproc, glfwGetProcAddress, (const char* n), (n))
SWISH_GLFW_FORWARD(double, glfwGetTime, (void), ())
SWISH_GLFW_FORWARD(const GLFWvidmode*, glfwGetVideoMode, (GLFWmonitor* m), (m))
SWISH_GLFW_FORWARD(GLFWmonitor*, glfwGetWindowMonitor, (GLFWwindow* w), (w))
SWISH_GLFW_FORWARD(void, glfwGetWindowPos, (GLFWwindow* w, int* x, int* y), (w, x, y))
SWISH_GLFW_FORWARD(void, glfwGetWindowSize, (GLFWwindow* w, int* x, int* y), (w, x, y))
SWISH_GLFW_FORWARD(void*, glfwGetWindowUserPointer, (GLFWwindow* w), (w))
SWISH_GLFW_FORWARD(void, glfwMakeContextCurrent, (GLFWwindow* w), (w))
SWISH_GLFW_FORWARD(void, glfwPollEvents, (void), ())
SWISH_GLFW_FORWARD(GLFWcursorposfun, glfwSetCursorPosCallback, (GLFWwindow* w, GLFWcursorposfun f), (w, f))
SWISH_GLFW_FORWARD(GLFWkeyfun, glfwSetKeyCallback, (GLFWwindow* w, GLFWkeyfun f), (w, f))
SWISH_GLFW_FORWARD(GLFWmousebuttonfun, glfwSetMouseButtonCallback, (GLFWwindow* w, GLFWmousebuttonfun f), (w, f))
SWISH_GLFW_FORWARD(GLFWwindowfocusfun, glfwSetWindowFocusCallback, (GLFWwindow* w, GLFWwindowfocusfun f), (w, f))
SWISH_GLFW_FORWARD(GLFWwindowiconifyfun, glfwSetWindowIconifyCallback, (GLFWwindow* w, GLFWwindowiconifyfun f), (w, f))
SWISH_GLFW_FORWARD(void, glfwSetWindowMonitor, (GLFWwindow* w, GLFWmonitor* m, int x, int y, int wd, int ht, int r),
                   (w, m, x, y, wd, ht, r))
SWISH_GLFW_FORWARD(void, glfwSetWindowUserPointer, (GLFWwindow* w, void* p), (w, p))
SWISH_GLFW_FORWARD(void, glfwSwapBuffers, (GLFWwindow* w), (w))
SWISH_GLFW_FORWARD(void, glfwSwapInterval, (int i), (i))
SWISH_GLFW_FORWARD(void, glfwWindowHint, (int h, int v), (h, v))
SWISH_GLFW_FORWARD(int, glfwWindowShouldClose, (GLFWwindow* w), (w))

// The three that may be called without the library: they report its absence instead.
extern "C" GLFWerrorfun glfwSetErrorCallback(GLFWerrorfun callback) {
    // The answer comes from this program's copy, so it is the same whether or not the library
    // could be opened.
    const GLFWerrorfun previous = swish::g_errorCallback;
    // Stored before the lookup, which may be what opens the library: if that fails, glfwInit still
    // has a callback to report to.
    swish::g_errorCallback = callback;
    if (auto* set = reinterpret_cast<decltype(&::glfwSetErrorCallback)>(swish::glfwLibrary().symbol("glfwSetErrorCallback")))
        set(callback);
    return previous;
}

extern "C" int glfwInit(void) {
    // Looked up with symbol(), which gives null where required() would abort. A failed open is
    // remembered, so calling this again reports the same error without another attempt.
    auto* init = reinterpret_cast<decltype(&::glfwInit)>(swish::glfwLibrary().symbol("glfwInit"));
    if (!init) {
        // GLFW cannot report its own absence, so the loader's message goes to the callback in its
        // place. Window::open then returns it to its caller after "no display: ". If the file
        // opened but lacks glfwInit, the message is empty.
        if (swish::g_errorCallback) swish::g_errorCallback(GLFW_PLATFORM_ERROR, swish::glfwLibrary().error().c_str());
        return GLFW_FALSE;
    }
    return init();
}

// Does nothing when the library could not be opened. It ends GLFW's state but leaves the library
// loaded.
extern "C" void glfwTerminate(void) {
    if (auto* terminate = reinterpret_cast<decltype(&::glfwTerminate)>(swish::glfwLibrary().symbol("glfwTerminate")))
        terminate();
}
