// The settings reader: any file content is read or moved aside, and the store then works.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/log/Log.h"
#include "platform/runtime/Time.h"
#include "platform/settings/SettingsStore.h"
#include "platform/trace/Trace.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A memory-backed folder where there is one: every write is flushed to disk.
    static const fs::path dir = [] {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("swish-fuzz-settings-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "settings.json";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    swish::Time time;
    swish::Trace trace{time};
    swish::Log log{trace};
    log.setEchoToStderr(false);
    swish::SettingsStore store(file.string(), log, trace);
    volatile int sink = store.getInt("Best") + int(store.getFloat("masterVolume", 1) * 10) + store.hasKey("x");
    (void)sink;
    store.setInt("Best", store.getInt("Best") + 1);
    store.setFloat("musicVolume", 0.5f);
    return 0;
}
