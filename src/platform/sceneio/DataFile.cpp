#include "platform/sceneio/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace swish {

const char* fileKindName(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

namespace {
std::string sizeText(size_t bytes) {
    if (bytes % (size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}
}  // namespace

bool readDataFile(const std::string& path, size_t maxBytes, std::string& out, std::string& problem) {
    out.clear();
    // Non-blocking: opening a pipe with no writer would otherwise wait for one. The kind is
    // read from the open file, so a path swapped after a check cannot slip through.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem.clear();
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        problem.clear();
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = std::string("is ") + fileKindName(st.st_mode) + ", not a file";
        ::close(fd);
        return false;
    }
    const std::string tooLarge = "is larger than " + sizeText(maxBytes);
    if (st.st_size > 0 && size_t(st.st_size) > maxBytes) {
        problem = tooLarge;
        ::close(fd);
        return false;
    }
    out.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem.clear();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // A file still growing is held to the same bound.
        if (out.size() + size_t(n) > maxBytes) {
            problem = tooLarge;
            ::close(fd);
            return false;
        }
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return true;
}

}  // namespace swish
