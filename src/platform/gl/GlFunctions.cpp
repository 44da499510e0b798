/*
 * Defines the function pointers that the header declares and lets load fill them from the current
 * context; on the web there is nothing to fill.
 */
#include "platform/gl/GlFunctions.h"

#ifdef __EMSCRIPTEN__

namespace swish::gl {
bool load(std::string&) { return true; }  // WebGL calls are linked directly
}  // namespace swish::gl

#else

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace swish::gl {

#define SWISH_GL_DEFINE(type, name) type name = nullptr;
SWISH_GL_FUNCTIONS(SWISH_GL_DEFINE)
SWISH_GL_DESKTOP_FUNCTIONS(SWISH_GL_DEFINE)
#undef SWISH_GL_DEFINE

bool load(std::string& error) {
// Each list entry becomes one lookup, such as "glViewport" for Viewport, and load returns at the
// first null, leaving later names unset.
#define SWISH_GL_LOAD(type, name)                                              \
    name = reinterpret_cast<type>(glfwGetProcAddress("gl" #name));             \
    if (!name) {                                                               \
        error = "the OpenGL context has no gl" #name;                          \
        return false;                                                          \
    }
    SWISH_GL_FUNCTIONS(SWISH_GL_LOAD)
    SWISH_GL_DESKTOP_FUNCTIONS(SWISH_GL_LOAD)
#undef SWISH_GL_LOAD
    return true;
}

}  // namespace swish::gl

#endif
