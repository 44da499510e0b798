// Engine::step must not allocate once a match is under way: a counting operator new (this test
// executable only) and a counting allocator for Bullet watch every frame of a minute of play by
// the built-in player. The player runs between frames and is not counted. Frames in which an
// object enters or leaves the scene or the physics world, or is switched on or off (a shot's
// ball and its body, the resting ball hidden and shown again, the combo panel), or a timed
// sequence or delayed call is started (its coroutine frame, an effect's blink), and the frame
// after (where what came starts), build or free what came or went and are counted apart.
//
// Bullet's own allocations are counted beside ours and reported: its broadphase tree relinks
// its nodes through the allocator now and then, which no setting of ours avoids.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameTypes.h"
#include "game/Sounds.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BulletWorld.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0}, bulletAllocations{0};

void* counted(std::size_t n) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* bulletAlloc(size_t n) {
    if (counting.load(std::memory_order_relaxed)) bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void bulletFree(void* p) { std::free(p); }
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace swish {
namespace {

// Objects are appended with new ids: a change of count or of the last id means some entered
// or left the scene; Bullet's object count tells the same of the physics world.
struct SceneStamp {
    size_t count = 0;
    int32_t lastId = 0;
    int bulletObjects = 0;
    uint64_t scheduled = 0;
    std::vector<char> active;  // every object's own flag
    bool operator==(const SceneStamp&) const = default;
};
void stamp(Engine& e, SceneStamp& s) {
    const auto& o = e.scene().objects();
    s.count = o.size();
    s.lastId = o.empty() ? 0 : o.back()->instanceId();
    s.bulletObjects = static_cast<BulletWorld&>(e.physics()).bulletObjectCount();
    s.scheduled = e.scheduler().scheduledCount();
    s.active.clear();
    for (auto& x : o) s.active.push_back(x->activeSelf());
}

TEST(StepAllocation, AMinuteOfPlayAllocatesNothing) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer brings its own operator new; the release build counts";
#endif
    btAlignedAllocSetCustom(bulletAlloc, bulletFree);
    EngineConfig cfg;
    cfg.echoWarnings = false;
    Engine e(cfg);
    registerGameComponents(e.registry());
    addGameSounds(e.audio());
    e.scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
    ASSERT_TRUE(e.scenes().loadNow("game"));
    auto player = makeAutoplay(1, 1);
    constexpr int kWarmUp = 60 * 20, kCounted = 60 * 60;
    long steady = 0, steadyFrames = 0, changing = 0, changingFrames = 0, bullet = 0;
    bool settled = false;  // the frame before changed nothing
    int liveBallFrames = 0;
    SceneStamp before, after;
    for (int frame = 0; frame < kWarmUp + kCounted; ++frame) {
        player->beforeFrame(e);
        stamp(e, before);
        const long count = allocations.load(), bulletCount = bulletAllocations.load();
        counting = frame >= kWarmUp;
        e.step(1.0f / 60);
        counting = false;
        if (frame < kWarmUp) continue;
        const long n = allocations.load() - count;
        stamp(e, after);
        const bool unchanged = after == before, steadyFrame = unchanged && settled;
        settled = unchanged;
        if (steadyFrame) {
            bullet += bulletAllocations.load() - bulletCount;
            steady += n;
            ++steadyFrames;
        } else {
            changing += n;
            ++changingFrames;
        }
        for (auto& o : e.scene().objects())
            if (o->tag() == "BasketBall" && o->activeInHierarchy()) {
                ++liveBallFrames;
                break;
            }
    }
    EXPECT_EQ(steady, 0) << "over " << steadyFrames << " frames without objects entering or leaving";
    std::printf("%ld steady frames: %ld allocations by the engine and the game, %ld inside Bullet; %ld frames with "
                "objects coming or going: %ld allocations\n",
                steadyFrames, steady, bullet, changingFrames, changing);
    // The minute is one of play: balls in the air or on the court most of the time, some coming
    // and going.
    EXPECT_GT(liveBallFrames, kCounted * 3 / 4);
    EXPECT_GT(changingFrames, 10);
}

}  // namespace
}  // namespace swish
