#pragma once
// Memory for coroutine frames, by size class, in slabs. Frames made one after another lie next
// to each other, so a pass of the scheduler over thousands of waiting sequences reads memory
// in order instead of jumping all over the heap; each frame starts on a cache line of its own.
//
// Single-threaded: sequences are made, resumed and destroyed on the main thread only. A size
// class gives its slabs back to the heap as soon as it holds no frame, which is what tearing a
// scene down comes to. Frames too large for the biggest class go to the heap directly.
//
// Under AddressSanitizer the sequences use the heap instead (see Sequence.h), so a leaked or
// reused frame is still reported; the pool itself poisons its free slots there.
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define SWISH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SWISH_ADDRESS_SANITIZER 1
#endif
#endif

namespace swish {

class FramePool {
public:
    static constexpr size_t kLine = 64;
    static constexpr size_t kClasses = 16;  // 64 to 1,024 bytes
    static constexpr size_t kLargest = kLine * kClasses;

    void* allocate(size_t size);
    // `size` as given to allocate.
    void deallocate(void* p, size_t size) noexcept;

    // Bytes held in slabs (live frames, free slots and what was never handed out yet).
    size_t reservedBytes() const { return reserved_; }
    size_t liveFrames() const { return live_; }

private:
    struct Slot {
        Slot* next;
    };
    struct Slab {
        Slab* next;
    };
    struct SizeClass {
        Slot* free = nullptr;
        char* bump = nullptr;  // the newest slab's slots not handed out yet
        char* end = nullptr;
        Slab* slabs = nullptr;  // newest first
        size_t slabCount = 0;
        size_t live = 0;
    };
    static size_t classOf(size_t size) { return (size + kLine - 1) / kLine - 1; }
    void grow(SizeClass& c, size_t slotSize);
    void release(SizeClass& c);

    SizeClass classes_[kClasses];
    size_t reserved_ = 0;
    size_t live_ = 0;
};

// The pool every sequence's frame comes from.
FramePool& sequenceFrames();

}  // namespace swish
