#pragma once
// The game's one random source: seedable and reproducible across platforms (no std::
// distributions, whose output differs between standard libraries).
#include <cstdint>

namespace swish {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint32_t nextU32();
    // Whole number in [lo, hiExclusive); returns lo when the range is empty.
    int32_t range(int32_t lo, int32_t hiExclusive);
    // Float in [lo, hi], both ends included.
    float range(float lo, float hi) { return lo + (hi - lo) * value(); }
    // Float from 0 to 1, both ends included.
    float value();

private:
    uint64_t s_[2]{};
};

}  // namespace swish
