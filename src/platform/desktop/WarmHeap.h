#pragma once
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace swish {

// Memory this thread will allocate soon, touched ahead on another thread. A software GL driver
// allocates the renderer's first frame from the heap on the thread that draws: the multisampled
// frame, the shadow map, the glyph atlases, every linked program; about 60 MB at 1280x720,
// each page faulted in as it is first written, which on Mesa's software renderer was about a
// third of the main thread's time from the context to the first frame. Made before the window
// and its context come up and released after, the pages are faulted in on a spare core during
// that wait, and the driver's allocations get them back already in place.
//
// With glibc, allocations up to kLargestFromHeap come from the heap from then on, and the heap
// keeps what is freed rather than giving it back at once (mallopt), or the pages would be handed
// back to the system before anyone reuses them. Elsewhere it only costs the touching.
class WarmHeap {
public:
    static constexpr size_t kLargestFromHeap = size_t(32) << 20;  // glibc's ceiling for mallopt
    // What the first frame of a window this size allocates on the drawing thread: its 4x
    // colour and depth where one fits in the heap, and what was measured besides.
    static size_t forFirstFrame(int width, int height);

    explicit WarmHeap(size_t bytes);  // allocates on this thread, starts touching
    ~WarmHeap() { release(); }
    WarmHeap(const WarmHeap&) = delete;
    WarmHeap& operator=(const WarmHeap&) = delete;

    // Stops touching (what is left is faulted in by whoever writes it, as without) and frees
    // the memory to the heap it came from. Again: nothing.
    void release();

private:
    std::vector<void*> blocks_;
    size_t blockBytes_ = 0;
    std::atomic<bool> stop_{false};
    std::thread toucher_;
};

}  // namespace swish
