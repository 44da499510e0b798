#pragma once
// A window for a test that draws: opened with retries (a virtual X server that resets when
// its last client leaves refuses connections for a moment, and the test before may just have
// closed its window), with Mesa's driver pinned. Mesa unloads its DRI driver when GLFW closes
// the display, and LeakSanitizer then reports the driver's own allocations as leaks from an
// unknown module; keeping the loaded driver mapped keeps them reachable, so leak checking
// stays on for our code.
#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/frontend/Window.h"

namespace swish::test {

inline void pinGlDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// nullptr and the last error when no window opened.
inline std::unique_ptr<Window> openTestWindow(const WindowConfig& cfg, std::string& error) {
    std::unique_ptr<Window> w;
    for (int i = 0; i < 40 && !w; ++i) {
        error.clear();
        w = Window::open(cfg, error);
        if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (w) pinGlDriver();
    return w;
}

}  // namespace swish::test
