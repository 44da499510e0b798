// The pool that sequence frames and components come from: blocks never overlap and keep what
// was written in them whatever the order of frees, and a class gives its memory back once it is
// empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/runtime/SlabPool.h"
#include "platform/scene/Scene.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

struct Block {
    unsigned char* p;
    size_t size;
    unsigned char mark;
};

void fill(const Block& b) { std::memset(b.p, b.mark, b.size); }
bool intact(const Block& b) {
    return std::all_of(b.p, b.p + b.size, [&](unsigned char c) { return c == b.mark; });
}

// No two live blocks share a byte, and each pooled one starts on a cache line.
void expectApart(std::vector<Block> live) {
    std::sort(live.begin(), live.end(), [](const Block& a, const Block& b) { return a.p < b.p; });
    for (size_t i = 0; i < live.size(); ++i) {
        if (live[i].size <= SlabPool::kLargest) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(live[i].p) % SlabPool::kLine, 0u) << "block " << i;
        }
        if (i > 0) {
            EXPECT_LE(live[i - 1].p + live[i - 1].size, live[i].p) << "blocks " << i - 1 << " and " << i;
        }
    }
}

enum class Order { Forward, Backward, Shuffled, EveryOther };

struct FreeCase {
    const char* name;
    Order order;
};

class SlabPoolFrees : public ::testing::TestWithParam<FreeCase> {};

// Frees in the case's order, half of them, then makes as many again: the freed slots are
// handed out anew next to the blocks still held, which must come out untouched.
TEST_P(SlabPoolFrees, ReuseSlotsWithoutTouchingLiveBlocks) {
    SlabPool pool;
    // Sizes across several classes, the edges of a class, and past the largest one.
    const size_t sizes[] = {1, 63, 64, 65, 120, 200, 296, 1024, 1025, 3000};
    std::vector<Block> live;
    unsigned char mark = 1;
    for (int round = 0; round < 40; ++round)
        for (size_t s : sizes) {
            live.push_back({static_cast<unsigned char*>(pool.allocate(s)), s, mark++});
            fill(live.back());
        }
    EXPECT_EQ(pool.liveBlocks(), 400u - 80u) << "the two sizes past the largest class are not pooled";

    std::vector<size_t> order(live.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    switch (GetParam().order) {
        case Order::Forward: break;
        case Order::Backward: std::reverse(order.begin(), order.end()); break;
        case Order::Shuffled: std::shuffle(order.begin(), order.end(), std::mt19937(7)); break;
        case Order::EveryOther:
            std::stable_partition(order.begin(), order.end(), [](size_t i) { return i % 2 == 0; });
            break;
    }
    const size_t reserved = pool.reservedBytes();
    std::vector<Block> kept;
    std::vector<size_t> freedSizes;
    std::vector<bool> freed(live.size(), false);
    for (size_t k = 0; k < order.size() / 2; ++k) {
        const Block& b = live[order[k]];
        pool.deallocate(b.p, b.size);
        freed[order[k]] = true;
        freedSizes.push_back(b.size);
    }
    for (size_t i = 0; i < live.size(); ++i)
        if (!freed[i]) kept.push_back(live[i]);
    for (size_t s : freedSizes) {
        kept.push_back({static_cast<unsigned char*>(pool.allocate(s)), s, mark++});
        fill(kept.back());
    }
    EXPECT_EQ(pool.reservedBytes(), reserved) << "as many of each size again fit in the freed slots";
    expectApart(kept);
    for (const Block& b : kept) EXPECT_TRUE(intact(b)) << "block of " << b.size << " bytes marked " << int(b.mark);

    for (const Block& b : kept) pool.deallocate(b.p, b.size);
    EXPECT_EQ(pool.liveBlocks(), 0u);
    EXPECT_EQ(pool.reservedBytes(), 0u) << "an empty pool holds no slabs";
}

INSTANTIATE_TEST_SUITE_P(Orders, SlabPoolFrees,
                         ::testing::Values(FreeCase{"Forward", Order::Forward}, FreeCase{"Backward", Order::Backward},
                                           FreeCase{"Shuffled", Order::Shuffled},
                                           FreeCase{"EveryOther", Order::EveryOther}),
                         [](const ::testing::TestParamInfo<FreeCase>& c) { return std::string(c.param.name); });

// Frames made one after another lie next to each other: a pass over them reads in order.
TEST(SlabPool, HandsOutConsecutiveSlotsInARow) {
    SlabPool pool;
    std::vector<char*> made;
    for (int i = 0; i < 12; ++i) made.push_back(static_cast<char*>(pool.allocate(300)));
    for (size_t i = 1; i < made.size(); ++i) EXPECT_EQ(made[i] - made[i - 1], 320) << "frame " << i;
    for (char* p : made) pool.deallocate(p, 300);
    EXPECT_EQ(pool.reservedBytes(), 0u);
}

Sequence waitForever() {
    for (;;) co_await NextFrame{};
}

// Tearing a scene down ends its sequences, and their slabs go back to the heap with them.
TEST(SlabPool, SequenceFramesGoBackWhenTheSceneIsTornDown) {
    const size_t before = sequenceFrames().reservedBytes();
    {
        TestEngine te;
        for (int i = 0; i < 2000; ++i) {
            auto& o = te->scene().create("Waiter");
            o.addComponent<Component>().startSequence(waitForever());
        }
        te.step();
        EXPECT_EQ(te->scheduler().liveSequences(), 2000u);
#ifndef SWISH_ADDRESS_SANITIZER
        EXPECT_GT(sequenceFrames().reservedBytes(), before) << "frames come from the pool";
#endif
        te->resetScene();
        EXPECT_EQ(te->scheduler().liveSequences(), 0u);
    }
    EXPECT_EQ(sequenceFrames().reservedBytes(), before);
}

template <size_t Extra>
struct Padded : Component {
    explicit Padded(SceneObject& o) : Component(o) {}
    unsigned char pad[Extra]{};
};

// Components of three sizes (a small class, a large one, and past the largest, from the heap),
// destroyed in a shuffled order: each goes back as the size of its own type, though it is
// deleted through the base, so the pool ends as it began.
TEST(SlabPool, ComponentsGoBackAsTheSizeOfTheirType) {
    const size_t reservedBefore = componentMemory().reservedBytes();
    {
        TestEngine te;
        const size_t liveBefore = componentMemory().liveBlocks();
        std::vector<SceneObject*> objects;
        std::vector<Component*> small;
        for (int i = 0; i < 300; ++i) {
            auto& o = te->scene().create("Sized");
            switch (i % 3) {
                case 0: small.push_back(&o.addComponent<Padded<8>>()); break;
                case 1: o.addComponent<Padded<400>>(); break;
                default: o.addComponent<Padded<SlabPool::kLargest>>(); break;
            }
            objects.push_back(&o);
        }
#ifndef SWISH_ADDRESS_SANITIZER
        EXPECT_EQ(componentMemory().liveBlocks(), liveBefore + 200) << "the largest type is not pooled";
        // Made one after another, one type's components lie next to each other, a line apart.
        const ptrdiff_t step = (sizeof(Padded<8>) + SlabPool::kLine - 1) / SlabPool::kLine * SlabPool::kLine;
        size_t adjacent = 0;
        for (size_t i = 1; i < small.size(); ++i) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(small[i]) % SlabPool::kLine, 0u) << "component " << i;
            adjacent += reinterpret_cast<char*>(small[i]) - reinterpret_cast<char*>(small[i - 1]) == step;
        }
        EXPECT_GE(adjacent, small.size() - 4) << "only a new slab breaks the row";
#endif
        std::shuffle(objects.begin(), objects.end(), std::mt19937(3));
        for (SceneObject* o : objects) te->scene().destroyImmediate(*o);
        EXPECT_EQ(componentMemory().liveBlocks(), liveBefore);
    }
    EXPECT_EQ(componentMemory().reservedBytes(), reservedBefore);
}

}  // namespace
}  // namespace swish::test
