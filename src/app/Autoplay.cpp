// TEMPORARY scaffold: the lead replaces this file with the built-in player.
#include "app/Autoplay.h"

namespace swish {
namespace {
class Idle final : public FrameDriver {
public:
    void beforeFrame(Engine&) override {}
};
}  // namespace
std::unique_ptr<FrameDriver> makeAutoplay(float, uint64_t) { return std::make_unique<Idle>(); }
}  // namespace swish
