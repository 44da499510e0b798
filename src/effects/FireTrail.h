#pragma once
// The fire ball's flames as the renderer draws them: behind each ball with the "fireball" look
// a trail of flame puffs shrinking and reddening, sparks thrown off it, and a halo, handed to
// the renderer as glows each drawn frame.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/Drawing.h"

namespace swish {

class FireTrails final : public DrawSource {
public:
    void produce(Engine& engine, const DrawView* view, DrawnExtras& out) override;

private:
    struct Trail {
        std::vector<Vec3> points;
        std::vector<float> times;
        uint64_t seen = 0;
        void add(Vec3 p, float t, float minStep);
        void expire(float now, float life);
    };
    std::unordered_map<int32_t, Trail> trails_;
    uint64_t frames_ = 0;
};

}  // namespace swish
