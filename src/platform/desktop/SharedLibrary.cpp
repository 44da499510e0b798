#include "platform/desktop/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace swish {

bool SharedLibrary::load() {
    if (!tried_) {
        tried_ = true;
        // Local: the library's own calls to its public functions must find the library's
        // definitions, never the forwarding ones of this program.
        handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = ::dlerror();
            error_ = why ? why : std::string(soname_) + ": cannot be opened";
        }
    }
    return handle_ != nullptr;
}

void* SharedLibrary::symbol(const char* name) {
    if (!load()) return nullptr;
    return ::dlsym(handle_, name);
}

void SharedLibrary::missing(const char* name) const {
    std::fprintf(stderr, "swish: %s is not in %s (%s)\n", name, soname_, error_.empty() ? "no such function" : error_.c_str());
    std::abort();
}

}  // namespace swish
