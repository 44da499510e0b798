#pragma once
// Shader programs from the sources in Shaders.h: the platform's header line, then `defines`
// (a variant's #defines, both stages), then the body.
#include <string>

namespace swish::gl {

// 0 and a message in `error` when a stage does not compile or the program does not link.
unsigned linkProgram(const char* vertex, const char* fragment, std::string& error, const std::string& defines = {});

}  // namespace swish::gl
