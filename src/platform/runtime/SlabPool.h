#pragma once
// Memory for small objects of many sizes, by size class, in slabs: coroutine frames and
// components. Blocks made one after another lie next to each other, so a pass over thousands of
// waiting sequences or per-frame components reads memory in order instead of jumping all over
// the heap; each block starts on a cache line of its own.
//
// Single-threaded: sequences and components are made, used and destroyed on the main thread
// only. A size class gives its slabs back to the heap as soon as it holds no block, which is
// what tearing a scene down comes to. Blocks too large for the biggest class go to the heap
// directly.
//
// Under AddressSanitizer frames and components use the heap instead (see Sequence.h and
// Component.h), so a leaked or reused one is still reported; the pool itself poisons its free
// slots there.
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

class SlabPool {
public:
    static constexpr size_t kLine = 64;
    static constexpr size_t kClasses = 16;  // 64 to 1,024 bytes
    static constexpr size_t kLargest = kLine * kClasses;

    void* allocate(size_t size);
    // `size` as given to allocate.
    void deallocate(void* p, size_t size) noexcept;

    // Bytes held in slabs (live blocks, free slots and what was never handed out yet).
    size_t reservedBytes() const { return reserved_; }
    size_t liveBlocks() const { return live_; }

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
SlabPool& sequenceFrames();
// The pool every component comes from: a scene's per-frame walks read them in creation order.
SlabPool& componentMemory();

}  // namespace swish
