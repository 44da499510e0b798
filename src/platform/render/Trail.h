#pragma once
// A trail of timed points: the newest point rides with what lays the trail until it is a step
// from the one before it (so something moving less than a step a frame still lays a trail),
// and points older than a life drop off the front. The fire ball's flames are one; a swipe
// over the screen can be another.
#include <cstddef>
#include <vector>

#include "platform/math/Vec.h"

namespace swish {

struct Trail {
    std::vector<Vec3> points;
    std::vector<float> times;

    void add(Vec3 p, float t, float minStep) {
        if (points.size() >= 2 && distance(points[points.size() - 2], p) < minStep) {
            points.back() = p;
            times.back() = t;
            return;
        }
        points.push_back(p);
        times.push_back(t);
    }
    void expire(float now, float life) {
        size_t keep = 0;
        while (keep < times.size() && now - times[keep] > life) ++keep;
        points.erase(points.begin(), points.begin() + std::ptrdiff_t(keep));
        times.erase(times.begin(), times.begin() + std::ptrdiff_t(keep));
    }
};

}  // namespace swish
