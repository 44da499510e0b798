#include "platform/runtime/SlabPool.h"

#include <cassert>
#include <new>

#ifdef SWISH_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define SWISH_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SWISH_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SWISH_POISON(p, n) ((void)(p), (void)(n))
#define SWISH_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace swish {

namespace {
// A class's first slab is small, so a scene with a handful of sequences holds little; later
// ones double up to this, which keeps a big scene's blocks in long runs.
constexpr size_t kFirstSlab = 4096, kLargestSlab = 65536;
constexpr std::align_val_t kSlabAlign{SlabPool::kLine};

size_t slabBytes(size_t slabCount) {
    const size_t shift = slabCount < 4 ? slabCount : 4;
    return kFirstSlab << shift;
}
}  // namespace

void SlabPool::grow(SizeClass& c, size_t slotSize) {
    static_assert(kLargestSlab == kFirstSlab << 4 && kLine + kLargest <= kFirstSlab);
    const size_t bytes = slabBytes(c.slabCount);
    char* raw = static_cast<char*>(::operator new(bytes, kSlabAlign));
    Slab* slab = new (raw) Slab{c.slabs};
    c.slabs = slab;
    ++c.slabCount;
    // The header takes a line of its own: slots start on line boundaries.
    c.bump = raw + kLine;
    c.end = raw + kLine + (bytes - kLine) / slotSize * slotSize;
    SWISH_POISON(c.bump, static_cast<size_t>(c.end - c.bump));
    reserved_ += bytes;
}

void SlabPool::release(SizeClass& c) {
    for (Slab* s = c.slabs; s;) {
        Slab* next = s->next;
        const size_t bytes = slabBytes(--c.slabCount);  // newest first: the sizes count down
        SWISH_UNPOISON(s, bytes);
        ::operator delete(static_cast<void*>(s), kSlabAlign);
        reserved_ -= bytes;
        s = next;
    }
    c = SizeClass{};
}

void* SlabPool::allocate(size_t size) {
    if (size == 0) size = 1;
    if (size > kLargest) return ::operator new(size);
    SizeClass& c = classes_[classOf(size)];
    const size_t slotSize = (classOf(size) + 1) * kLine;
    void* p;
    if (c.free) {
        Slot* s = c.free;
        SWISH_UNPOISON(s, slotSize);
        c.free = s->next;
        p = s;
    } else {
        if (c.bump == c.end) grow(c, slotSize);
        p = c.bump;
        c.bump += slotSize;
        SWISH_UNPOISON(p, slotSize);
    }
    ++c.live;
    ++live_;
    return p;
}

void SlabPool::deallocate(void* p, size_t size) noexcept {
    if (!p) return;
    if (size == 0) size = 1;
    if (size > kLargest) {
        ::operator delete(p);
        return;
    }
    SizeClass& c = classes_[classOf(size)];
    assert(c.live > 0 && "a block freed to a class that handed none out");
    --live_;
    if (--c.live == 0) {
        // Nothing of this size is left: the slabs go back to the heap at once.
        release(c);
        return;
    }
    Slot* s = static_cast<Slot*>(p);
    s->next = c.free;
    c.free = s;
    SWISH_POISON(s, (classOf(size) + 1) * kLine);
}

SlabPool& sequenceFrames() {
    // Never destroyed: a sequence that outlives main's return (an engine in a static) still
    // gives its frame back to a pool that is there.
    static constinit SlabPool pool;
    return pool;
}

SlabPool& componentMemory() {
    // Never destroyed either: an engine in a static frees its components after main returns.
    static constinit SlabPool pool;
    return pool;
}

}  // namespace swish
