/*
 * Stores each warning, then echoes and traces it where those are on.
 */
#include "platform/log/Log.h"

#include <cstdio>

#include "platform/trace/Trace.h"

namespace swish {

void Log::warning(std::string_view text) {
    warnings_.emplace_back(text);
    // The precision bounds the read, since a string_view need not end in a null.
    if (echo_) std::fprintf(stderr, "swish: warning: %.*s\n", int(text.size()), text.data());
    if (trace_.enabled()) trace_.emit("warning", {{"text", std::string(text)}});
}

}  // namespace swish
