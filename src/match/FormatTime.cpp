#include "match/FormatTime.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace swish {

std::string formatTime(float seconds) {
    assert(std::isfinite(seconds) && seconds >= 0);
    // Round to 7 significant digits first, so 0.49999997 counts as 0.5. "%.6e" gives exactly
    // those digits; reading them back by hand keeps any locale out of it.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(seconds));
    std::string mantissa;  // the 7 digits
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mantissa += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    // value = mantissa x 10^(exponent - 6); round it to a whole number, halves upwards.
    std::string digits;
    const int shift = exponent - 6;
    if (shift >= 0) {
        digits = mantissa + std::string(static_cast<size_t>(shift), '0');
    } else if (shift < -7) {
        digits = "0";  // below 0.1
    } else {
        const long m = std::atol(mantissa.c_str());
        long scale = 1;
        for (int i = 0; i < -shift; ++i) scale *= 10;
        digits = std::to_string(m / scale + (2 * (m % scale) >= scale ? 1 : 0));
    }
    // At least four digits, a colon before the last two (appended in steps: GCC 12 warns
    // falsely on inserts into a short string).
    std::string out(digits.size() < 4 ? 4 - digits.size() : 0, '0');
    out += digits;
    std::string text = out.substr(0, out.size() - 2);
    text += ':';
    text += out.substr(out.size() - 2);
    return text;
}

}  // namespace swish
