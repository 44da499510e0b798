#include "platform/desktop/DriverPreload.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace swish {
namespace {

constexpr const char* kMesaGlx = "libGLX_mesa.so.0";
constexpr const char* kDriver = "swrast_dri.so";

bool exists(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// Where a loaded library lives; empty when it is not loaded.
std::string folderOf(void* library) {
    link_map* map = nullptr;
    if (!library || ::dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    const std::string_view name = map->l_name;
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
}

}  // namespace

std::string mesaDriverPath() {
    if (const char* dirs = std::getenv("LIBGL_DRIVERS_PATH")) {
        std::string_view rest = dirs;
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            const std::string dir(rest.substr(0, colon));
            if (!dir.empty() && exists(dir + "/" + kDriver)) return dir + "/" + kDriver;
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        return {};  // Mesa looks nowhere else either
    }
    // Opened only to be found, and let go at once: kept loaded past the display's GLVND, its
    // state of that display would meet the next window's (it found no framebuffer configs).
    void* glx = ::dlopen(kMesaGlx, RTLD_LAZY | RTLD_LOCAL);
    const std::string folder = folderOf(glx);
    if (glx) ::dlclose(glx);
    const std::string path = folder + "/dri/" + kDriver;
    return !folder.empty() && exists(path) ? path : std::string();
}

std::future<bool> preloadGlDriver() {
    return std::async(std::launch::async, [] {
        const std::string path = mesaDriverPath();
        // The flags Mesa's loader opens it with, so its own open only counts one more user.
        return !path.empty() && ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL) != nullptr;
    });
}

}  // namespace swish
