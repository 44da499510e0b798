#include "platform/settings/SettingsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/trace/Trace.h"

namespace swish {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string errnoText() { return std::strerror(errno); }

// Writes all of `data` to a fresh `tmp`, flushes it to disk and renames it over `path`.
// Returns an empty string on success, else what went wrong.
std::string writeAtomically(const std::string& path, const std::string& tmp, const std::string& data) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) return "cannot create folder " + parent.string() + ": " + ec.message();
    }
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + tmp + ": " + errnoText();
    std::string err;
    for (size_t done = 0; done < data.size() && err.empty();) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) err = "cannot write " + tmp + ": " + errnoText();
        else done += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename makes it the file, or a crash could leave
    // a renamed but empty file.
    if (err.empty() && ::fsync(fd) != 0) err = "cannot flush " + tmp + ": " + errnoText();
    if (::close(fd) != 0 && err.empty()) err = "cannot close " + tmp + ": " + errnoText();
    if (err.empty() && ::rename(tmp.c_str(), path.c_str()) != 0)
        err = "cannot replace " + path + ": " + errnoText();
    if (!err.empty()) {
        ::unlink(tmp.c_str());
        return err;
    }
    // Make the rename itself durable; failing that is no reason to report the write lost.
    int dfd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

// What is wrong with a parsed document, or empty when it is a settings document.
std::string problemWith(const json& doc) {
    if (!doc.is_object()) return "the top level is not an object";
    for (auto& [k, v] : doc.items())
        if (!v.is_number()) return "the value of \"" + k + "\" is not a number";
    return {};
}

std::string freeBadName(const std::string& path) {
    std::error_code ec;
    std::string name = path + ".bad";
    for (int i = 1; fs::exists(name, ec) && !ec; ++i) name = path + ".bad" + std::to_string(i);
    return name;
}

}  // namespace

struct SettingsStore::Impl {
    Impl(Log& l, Trace& t) : log(l), trace(t) {}
    Log& log;
    Trace& trace;
    json doc = json::object();
    bool persistent = false;
    bool writeFailing = false;  // the last write failed and was reported

    void load(const std::string& path);
    void write(const std::string& path, std::string_view key, json value);
    const json* find(std::string_view key) const {
        auto it = doc.find(std::string(key));
        return it == doc.end() ? nullptr : &*it;
    }
};

void SettingsStore::Impl::load(const std::string& path) {
    // A temporary file left by a write that never finished holds nothing the file lacks.
    ::unlink((path + ".tmp").c_str());
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        persistent = !ec;
        if (ec) log.warning("settings: cannot look for " + path + ": " + ec.message() + "; not saving settings");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        // Unreadable is not corrupt: keep our hands off the file.
        log.warning("settings: cannot read " + path + "; not saving settings");
        return;
    }
    json parsed = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    std::string problem = parsed.is_discarded() ? "it is not valid JSON" : problemWith(parsed);
    if (problem.empty()) {
        doc = std::move(parsed);
        persistent = true;
        return;
    }
    const std::string bad = freeBadName(path);
    if (::rename(path.c_str(), bad.c_str()) != 0) {
        log.warning("settings: " + path + " is unusable (" + problem + ") and cannot be moved aside (" +
                    errnoText() + "); starting empty, not saving settings");
        return;
    }
    log.warning("settings: " + path + " is unusable (" + problem + "); moved to " + bad + ", starting empty");
    persistent = true;
}

void SettingsStore::Impl::write(const std::string& path, std::string_view key, json value) {
    doc[std::string(key)] = value;
    if (trace.enabled()) trace.emit("settings", {{"key", key}, {"v", value}});
    if (!persistent) return;
    std::string err = writeAtomically(path, path + ".tmp", doc.dump(2) + "\n");
    if (err.empty()) {
        writeFailing = false;
    } else if (!writeFailing) {
        writeFailing = true;
        log.warning("settings: " + err + "; keeping the settings in memory");
    }
}

SettingsStore::SettingsStore(std::string path, Log& log, Trace& trace)
    : path_(std::move(path)), impl_(new Impl(log, trace)) {
    if (!path_.empty()) impl_->load(path_);
}

SettingsStore::~SettingsStore() { delete impl_; }

bool SettingsStore::persistent() const { return impl_->persistent; }

int SettingsStore::getInt(std::string_view key, int def) const {
    const json* v = impl_->find(key);
    if (!v) return def;
    if (v->is_number_unsigned()) return static_cast<int>(std::min<uint64_t>(v->get<uint64_t>(), INT_MAX));
    if (v->is_number_integer()) return static_cast<int>(std::clamp<int64_t>(v->get<int64_t>(), INT_MIN, INT_MAX));
    const double d = std::trunc(v->get<double>());
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return static_cast<int>(d);
}

float SettingsStore::getFloat(std::string_view key, float def) const {
    const json* v = impl_->find(key);
    return v ? static_cast<float>(v->get<double>()) : def;
}

bool SettingsStore::hasKey(std::string_view key) const { return impl_->find(key) != nullptr; }

void SettingsStore::setInt(std::string_view key, int v) { impl_->write(path_, key, json(v)); }

void SettingsStore::setFloat(std::string_view key, float v) {
    if (!std::isfinite(v)) {
        impl_->log.warning("settings: \"" + std::string(key) + "\" not stored: the value is not a finite number");
        return;
    }
    impl_->write(path_, key, json(mathf::roundTripDouble(v)));
}

}  // namespace swish
