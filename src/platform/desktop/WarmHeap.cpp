#include "platform/desktop/WarmHeap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace swish {
namespace {

constexpr size_t kBlock = size_t(16) << 20;  // under kLargestFromHeap: from the heap, side by side
constexpr size_t kHuge = size_t(2) << 20;    // x86-64's transparent huge page
// Besides the frame: the shadow map, two glyph atlases, the programs and the driver's state
// for them, measured as page faults on the drawing thread at 1280x720 (about 29 MB); none of
// them grows with the window.
constexpr size_t kBesidesFrame = size_t(32) << 20;

// Huge pages where the system gives them on request: one fault and one clear per 2 MB instead
// of 512 faults, which also keeps the toucher from contending with the main thread's own faults.
void askForHugePages(void* p, size_t bytes) {
    const uintptr_t begin = (uintptr_t(p) + kHuge - 1) & ~uintptr_t(kHuge - 1);
    const uintptr_t end = (uintptr_t(p) + bytes) & ~uintptr_t(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

size_t WarmHeap::forFirstFrame(int width, int height) {
    assert(width >= 0 && height >= 0);
    const size_t buffer = size_t(width) * size_t(height) * 4 * 4;  // 4 samples of 4 bytes
    return (buffer <= kLargestFromHeap ? 2 * buffer : 0) + kBesidesFrame;
}

WarmHeap::WarmHeap(size_t bytes) {
#if defined(__GLIBC__)
    // Without these the driver's large allocations are fresh mappings of their own, never the
    // warmed pages, and the warmed pages would go back to the system when freed at the heap's top.
    mallopt(M_MMAP_THRESHOLD, int(kLargestFromHeap));
    mallopt(M_TRIM_THRESHOLD, int(std::max(bytes, kLargestFromHeap) * 2));
#endif
    blockBytes_ = kBlock;
    for (size_t made = 0; made < bytes; made += kBlock)
        if (void* b = std::malloc(kBlock)) blocks_.push_back(b);
    if (blocks_.empty()) return;
    toucher_ = std::thread([this] {
        const auto page = size_t(::sysconf(_SC_PAGESIZE));
        for (void* b : blocks_) {
            askForHugePages(b, blockBytes_);
            auto* p = static_cast<volatile unsigned char*>(b);
            // A write a page faults it in; the contents are the allocator's to give out as it likes.
            for (size_t at = 0; at < blockBytes_; at += page) {
                if (at % kHuge == 0 && stop_.load(std::memory_order_relaxed)) return;
                p[at] = 0;
            }
        }
    });
}

void WarmHeap::release() {
    if (toucher_.joinable()) {
        stop_ = true;
        toucher_.join();
    }
    for (void* b : blocks_) std::free(b);
    blocks_.clear();
}

}  // namespace swish
