#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/desktop/WarmHeap.h"

namespace swish {
namespace {

long faultsSoFar() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

// Page faults this thread takes writing every page of a fresh allocation of `bytes`, after a
// WarmHeap of `warm` bytes made and released on it (0: none). Measured in a child process: the
// pages this test process already faulted in are copied on write there, so only what the
// child touched ahead counts as in place.
long faultsWritingAfter(size_t warm, size_t bytes) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (warm) {
            WarmHeap heap(warm);
            // The toucher is given its time, as the context's creation gives it in the game.
            usleep(300 * 1000);
            heap.release();
        }
        const long before = faultsSoFar();
        auto* p = static_cast<unsigned char*>(std::malloc(bytes));
        if (p) std::memset(p, 1, bytes);
        asm volatile("" : : "r"(p) : "memory");  // the writes stay, though nothing reads them
        long faults = p ? faultsSoFar() - before : -1;
        std::free(p);
        const bool sent = write(out[1], &faults, sizeof faults) == ssize_t(sizeof faults);
        _exit(sent ? 0 : 1);
    }
    close(out[1]);
    long faults = -1;
    if (child < 0 || read(out[0], &faults, sizeof faults) != ssize_t(sizeof faults)) faults = -1;
    close(out[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return faults;
}

TEST(WarmHeap, TheFirstFramesAllocationsFindTheirPagesInPlace) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the sanitizer's allocator, or another libc's, keeps its own heap";
#endif
    auto buffer = [](int w, int h) { return size_t(w) * size_t(h) * 4 * 4; };  // one 4x buffer
    struct Case {
        const char* what;
        size_t warm, written;
        bool inPlace;
    };
    const Case cases[] = {
        {"no warming: every page is faulted by its first write", 0, buffer(1280, 720), false},
        {"warmed for a 1280x720 window's first frame", WarmHeap::forFirstFrame(1280, 720), buffer(1280, 720), true},
        {"warmed for a 1920x1080 window's first frame", WarmHeap::forFirstFrame(1920, 1080), buffer(1920, 1080), true},
        {"warmed for 2560x1440, whose 4x buffers are over the heap's ceiling: mappings of their own",
         WarmHeap::forFirstFrame(2560, 1440), buffer(2560, 1440), false},
        {"warmed for 2560x1440: the rest of its first frame", WarmHeap::forFirstFrame(2560, 1440), size_t(24) << 20,
         true},
    };
    for (const Case& c : cases) {
        const size_t pages = c.written / size_t(sysconf(_SC_PAGESIZE));
        const long faults = faultsWritingAfter(c.warm, c.written);
        ASSERT_GE(faults, 0) << c.what;
        if (c.inPlace) EXPECT_LT(size_t(faults), pages / 20) << c.what;
        else EXPECT_GT(size_t(faults), pages / 2) << c.what;
    }
}

TEST(WarmHeap, ReleasedAtOnceItStopsTouchingAndTheHeapStaysWhole) {
    WarmHeap heap(size_t(256) << 20);
    heap.release();  // well before the toucher could have been through 256 MB
    heap.release();
    auto* p = static_cast<unsigned char*>(std::malloc(size_t(20) << 20));
    ASSERT_NE(p, nullptr);
    std::memset(p, 7, size_t(20) << 20);
    asm volatile("" : : "r"(p) : "memory");
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(p[(size_t(20) << 20) - 1], 7);
    std::free(p);
}

}  // namespace
}  // namespace swish
