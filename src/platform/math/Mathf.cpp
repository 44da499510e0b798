#include "platform/math/Mathf.h"

#include <charconv>
#include <cstdlib>

namespace swish::mathf {

std::string toString(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";
    // %G-style general format at seven digits; to_chars is locale-free and drops trailing zeros.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    std::string s(buf, res.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

double roundTripDouble(float v) {
    if (!std::isfinite(v)) return v;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, v);
    *res.ptr = '\0';
    const double d = std::strtod(buf, nullptr);
    return static_cast<float>(d) == v ? d : static_cast<double>(v);
}

}  // namespace swish::mathf
