// The settings reader: any file content is read, moved aside or left alone, and the store then
// works.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/log/Log.h"
#include "platform/runtime/Time.h"
#include "platform/settings/SettingsStore.h"
#include "platform/trace/Trace.h"

namespace fs = std::filesystem;

namespace {

const std::string kPrefix = "swish-fuzz-settings-";

// A memory-backed folder where there is one: every write is flushed to disk.
fs::path base() { return fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path(); }

// Folders of harness processes that are gone (a crash skips the clean-up at exit).
void removeLeftovers() {
    std::error_code ec;
    for (fs::directory_iterator it(base(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
        long pid = 0;
        const char* first = name.data() + kPrefix.size();
        auto [p, err] = std::from_chars(first, name.data() + name.size(), pid);
        if (err != std::errc() || p != name.data() + name.size() || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        fs::remove_all(it->path(), ec);
    }
}

const fs::path& folder() {
    static const fs::path dir = [] {
        removeLeftovers();
        fs::path d = base() / (kPrefix + std::to_string(::getpid()));
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(base() / (kPrefix + std::to_string(::getpid())), ec);
        });
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = folder();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "settings.json";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    swish::Time time;
    swish::Trace trace{time};
    swish::Log log{trace};
    log.setEchoToStderr(false);
    {
        swish::SettingsStore store(file.string(), log, trace);
        // The store clamps to the int range and may hold any float: the harness's own sums must
        // not overflow on what it reads back.
        const int best = store.getInt("Best");
        const float volume = store.getFloat("masterVolume", 1);
        volatile bool sink = store.hasKey("x") && std::isfinite(volume);
        (void)sink;
        store.setInt("Best", best == INT_MAX ? best : best + 1);
        store.setFloat("musicVolume", 0.5f);
    }
    fs::remove_all(dir);
    return 0;
}
