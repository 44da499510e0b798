#pragma once
// The hoops' nets as the renderer draws them: each object whose mesh has the "net" look gets a
// NetSim hanging from its transform, swung by the balls flying through it, and is handed to
// the renderer as strands each drawn frame.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "court/NetSim.h"
#include "platform/render/Drawing.h"

namespace swish {

class HoopNets final : public DrawSource {
public:
    void produce(Engine& engine, const DrawView* view, DrawnExtras& out) override;

private:
    struct Mover {
        Vec3 last{};
        Vec3 velocity{};
        bool seen = false;
    };
    struct Net {
        NetSim sim;
        uint64_t seen = 0;
    };
    void trackBalls(Engine& e);

    std::unordered_map<int32_t, Mover> movers_;
    std::vector<NetBall> balls_;
    std::unordered_map<int32_t, Net> nets_;
    uint64_t frames_ = 0;
    double lastTime_ = -1;
};

}  // namespace swish
