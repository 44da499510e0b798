/*
 * Compiles a vertex and a fragment shader with the same header and defines and links them into a
 * program. A failure at either step puts the GL log into error, deletes what was made so far and
 * returns 0, so callers test for 0.
 */
#include "platform/gl/GlProgram.h"

#include "platform/gl/GlFunctions.h"
#include "platform/gl/Shaders.h"

namespace swish::gl {
namespace {

GLuint compile(GLenum kind, const char* body, std::string& error, const std::string& defines = {}) {
    GLuint s = CreateShader(kind);
    const char* parts[] = {shaders::kHeader, defines.c_str(), body};
    // The three strings form one source in this order, so the defines reach the body; null lengths
    // mean each string ends at its terminator.
    ShaderSource(s, 3, parts, nullptr);
    CompileShader(s);
    GLint ok = 0;
    GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        DeleteShader(s);
        return 0;
    }
    return s;
}


}  // namespace

unsigned linkProgram(const char* vertex, const char* fragment, std::string& error, const std::string& defines) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, error, defines);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error, defines);
    if (!fs) {
        DeleteShader(vs);
        return 0;
    }
    GLuint p = CreateProgram();
    AttachShader(p, vs);
    AttachShader(p, fs);
    LinkProgram(p);
    // Still attached, the shaders are only marked here and go when the program is deleted.
    DeleteShader(vs);
    DeleteShader(fs);
    GLint ok = 0;
    GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        GetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader program does not link: ") + log;
        DeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace swish::gl
