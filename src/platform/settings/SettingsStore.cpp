#include "platform/settings/SettingsStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/trace/Trace.h"

namespace swish {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string errnoText() { return std::strerror(errno); }

// Far more than the few keys the game writes; a larger file is something else.
constexpr size_t kMaxSettingsBytes = 64 << 10;

// What a path names, without following a final symlink.
enum class Kind { Absent, Regular, Symlink, Other, Unknown };

Kind kindOf(const std::string& path, struct stat& st) {
    // A file in the way of a folder still to be made: absent, and the write will say why.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? Kind::Absent : Kind::Unknown;
    if (S_ISREG(st.st_mode)) return Kind::Regular;
    if (S_ISLNK(st.st_mode)) return Kind::Symlink;
    return Kind::Other;
}

const char* describe(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a named pipe";
    if (S_ISSOCK(m)) return "a socket";
    if (S_ISCHR(m) || S_ISBLK(m)) return "a device";
    return "not a regular file";
}

// Follows symlinks to the file they finally name (which need not exist yet): the settings are
// that file's, and the link stays as the player made it. Empty with `err` set on a loop.
std::string resolveLinks(const std::string& path, std::string& err) {
    fs::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (kindOf(p.string(), st) != Kind::Symlink) return p.string();
        std::error_code ec;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) {
            err = "cannot follow the link " + p.string() + ": " + ec.message();
            return {};
        }
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    err = path + " is a chain of links that does not end";
    return {};
}

// Temporary files are "<file>.tmp-<pid>-<n>": one per writer, so two copies of the game on one
// file never write through the same one, and a leftover names the process that left it.
std::string tmpPrefix(const std::string& file) { return fs::path(file).filename().string() + ".tmp-"; }

std::string tmpName(const std::string& file) {
    static std::atomic<unsigned> counter{0};
    return file + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Removes the temporary files of writers that are no longer running; a live writer's file is
// its own business.
void removeStaleTemporaries(const std::string& file) {
    const fs::path folder = fs::path(file).parent_path().empty() ? fs::path(".") : fs::path(file).parent_path();
    const std::string prefix = tmpPrefix(file);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        long pid = 0;
        auto [p, perr] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (perr != std::errc() || p == rest.data() || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        if (kindOf(it->path().string(), st) == Kind::Regular) ::unlink(it->path().c_str());
    }
    // The single temporary name of earlier versions.
    struct stat st;
    if (kindOf(file + ".tmp", st) == Kind::Regular) ::unlink((file + ".tmp").c_str());
}

#ifdef __EMSCRIPTEN__
// The web build's files live in memory and last only through the page's copy to IndexedDB:
// flushing does nothing there, and each call is a trip into JavaScript that resolves its path
// again (a goal's write cost a millisecond). So the folder is made only when it is missing and
// nothing is flushed; the rename stays, as the page tells a new file by its inode.
constexpr bool kFilesInMemory = true;
#else
constexpr bool kFilesInMemory = false;
#endif

std::string makeFolder(const fs::path& folder) {
    if (folder.empty()) return {};
    std::error_code ec;
    fs::create_directories(folder, ec);
    return ec ? "cannot create folder " + folder.string() + ": " + ec.message() : std::string();
}

// Writes all of `data` to a temporary file of this writer, flushes it to disk and renames it
// over `path` (a regular file or nothing). Returns an empty string on success, else what went
// wrong.
std::string writeAtomically(const std::string& path, const std::string& data) {
    const fs::path parent = fs::path(path).parent_path();
    if (!kFilesInMemory) {
        if (std::string err = makeFolder(parent); !err.empty()) return err;
    }
    struct stat st;
    const Kind kind = kindOf(path, st);
    if (kind != Kind::Absent && kind != Kind::Regular)
        return path + (kind == Kind::Symlink ? " has become a link" : " is no longer a regular file");
    const std::string tmp = tmpName(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        // Our pid on the name: left by an earlier process that had it, never by a live one.
        ::unlink(tmp.c_str());
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    if (fd < 0 && errno == ENOENT && kFilesInMemory) {
        if (std::string err = makeFolder(parent); !err.empty()) return err;
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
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
    if (!kFilesInMemory && err.empty() && ::fsync(fd) != 0) err = "cannot flush " + tmp + ": " + errnoText();
    if (::close(fd) != 0 && err.empty()) err = "cannot close " + tmp + ": " + errnoText();
    if (err.empty() && ::rename(tmp.c_str(), path.c_str()) != 0)
        err = "cannot replace " + path + ": " + errnoText();
    if (!err.empty()) {
        ::unlink(tmp.c_str());
        return err;
    }
    if (kFilesInMemory) return {};
    // Make the rename itself durable; failing that is no reason to report the write lost.
    int dfd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

// What a file's text is to the store.
enum class Verdict {
    Settings,  // blank, or an object of numbers: read (and replaced by the next write)
    Damaged,   // an object of plain values, some numbers and some not: ours, broken
    Foreign,   // anything else: not ours to touch
};

Verdict judge(const std::string& text, json& parsed, std::string& problem) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return Verdict::Settings;
    // The JSON reader stops at a NUL and would take what comes before it for the whole file.
    if (text.find('\0') != std::string::npos) {
        problem = "it holds a NUL byte";
        return Verdict::Foreign;
    }
    parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        problem = "it is not valid JSON";
        return Verdict::Foreign;
    }
    if (!parsed.is_object()) {
        problem = "the top level is not an object";
        return Verdict::Foreign;
    }
    bool numbers = false;
    std::string wrong;
    for (auto& [k, v] : parsed.items()) {
        if (v.is_structured()) {
            problem = "the value of \"" + k + "\" is a " + (v.is_array() ? "list" : "object");
            return Verdict::Foreign;
        }
        if (v.is_number()) numbers = true;
        else if (wrong.empty()) wrong = "the value of \"" + k + "\" is not a number";
    }
    if (wrong.empty()) return Verdict::Settings;
    problem = wrong;
    return numbers ? Verdict::Damaged : Verdict::Foreign;
}

// Read-only for this process, also for a superuser, whom access() lets write anything.
bool readOnly(const std::string& path, const struct stat& st) {
    return ::access(path.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string freeBadName(const std::string& path) {
    struct stat st;
    std::string name = path + ".bad";
    for (int i = 1; kindOf(name, st) != Kind::Absent; ++i) name = path + ".bad" + std::to_string(i);
    return name;
}

// Reads a regular file whole. The kind is checked again on the open file: what was a regular
// file a moment ago may have been swapped, and a pipe must never block the game.
bool readRegular(const std::string& path, std::string& text, std::string& err) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        err = errnoText();
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        err = "it is not a regular file";
        ::close(fd);
        return false;
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errnoText();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > kMaxSettingsBytes) {
            err = "it is larger than " + std::to_string(kMaxSettingsBytes >> 10) + " KiB";
            ::close(fd);
            return false;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace

struct SettingsStore::Impl {
    Impl(Log& l, Trace& t) : log(l), trace(t) {}
    Log& log;
    Trace& trace;
    json doc = json::object();
    bool persistent = false;
    bool writeFailing = false;  // the last write failed and was reported
    std::string file;           // the file the settings live in, links followed

    void load(const std::string& path);
    void write(std::string_view key, json value);
    const json* find(std::string_view key) const {
        auto it = doc.find(std::string(key));
        return it == doc.end() ? nullptr : &*it;
    }
};

void SettingsStore::Impl::load(const std::string& given) {
    std::string err;
    file = resolveLinks(given, err);
    if (file.empty()) {
        log.warning("settings: " + err + "; keeping the settings in memory");
        return;
    }
    struct stat st;
    switch (kindOf(file, st)) {
        case Kind::Absent:
            removeStaleTemporaries(file);
            persistent = true;
            return;
        case Kind::Regular: break;
        case Kind::Other:
            log.warning("settings: " + file + " is " + describe(st.st_mode) +
                        ", not a settings file; keeping the settings in memory");
            return;
        default:
            log.warning("settings: cannot look at " + file + ": " + errnoText() + "; keeping the settings in memory");
            return;
    }
    removeStaleTemporaries(file);
    std::string text;
    if (!readRegular(file, text, err)) {
        // Unreadable is not corrupt: keep our hands off the file.
        log.warning("settings: cannot read " + file + " (" + err + "); left as it is, keeping the settings in memory");
        return;
    }
    json parsed;
    std::string problem;
    switch (judge(text, parsed, problem)) {
        case Verdict::Settings:
            if (parsed.is_object()) doc = std::move(parsed);
            break;
        case Verdict::Foreign:
            log.warning("settings: " + file + " is not a settings file (" + problem +
                        "); left as it is, keeping the settings in memory");
            return;
        case Verdict::Damaged: {
            if (readOnly(file, st)) {
                log.warning("settings: " + file + " is unusable (" + problem +
                            ") and read-only; left as it is, keeping the settings in memory");
                return;
            }
            const std::string bad = freeBadName(file);
            if (::rename(file.c_str(), bad.c_str()) != 0) {
                log.warning("settings: " + file + " is unusable (" + problem + ") and cannot be moved aside (" +
                            errnoText() + "); starting empty, not saving settings");
                return;
            }
            log.warning("settings: " + file + " is unusable (" + problem + "); moved to " + bad + ", starting empty");
            persistent = true;
            return;
        }
    }
    // A file the player made read-only is not replaced behind their back.
    if (readOnly(file, st)) {
        log.warning("settings: " + file + " is read-only; keeping the settings in memory");
        return;
    }
    persistent = true;
}

void SettingsStore::Impl::write(std::string_view key, json value) {
    doc[std::string(key)] = value;
    if (trace.enabled()) trace.emit("settings", {{"key", key}, {"v", value}});
    if (!persistent) return;
    std::string err = writeAtomically(file, doc.dump(2) + "\n");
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

void SettingsStore::setInt(std::string_view key, int v) { impl_->write(key, json(v)); }

void SettingsStore::setFloat(std::string_view key, float v) {
    if (!std::isfinite(v)) {
        impl_->log.warning("settings: \"" + std::string(key) + "\" not stored: the value is not a finite number");
        return;
    }
    impl_->write(key, json(mathf::roundTripDouble(v)));
}

}  // namespace swish
