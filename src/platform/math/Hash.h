#pragma once
// Deterministic pseudo-random values for drawing: the same pair always gives the same value,
// so effects look the same in every run and on every front end.
#include <cstdint>

namespace swish {

// In 0..1 for element `b` of thing `a` (a particle of a burst, a puff of a trail).
inline float hash01(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return float(h >> 8) / float(1u << 24);
}

}  // namespace swish
