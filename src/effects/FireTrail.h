#pragma once
// The fire ball's flames as the renderer draws them: behind each ball with the "fireball" look
// a trail of flame puffs shrinking and reddening, sparks thrown off it, and a halo, handed to
// the renderer as glows each drawn frame.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/Drawing.h"
#include "platform/render/Trail.h"

namespace swish {

class FireTrails final : public DrawSource {
public:
    void produce(Engine& engine, const DrawView* view, DrawnExtras& out) override;

private:
    struct Flames {
        Trail trail;
        uint64_t seen = 0;
    };
    std::unordered_map<int32_t, Flames> trails_;
    uint64_t frames_ = 0;
};

}  // namespace swish
