#include "platform/math/Mathf.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <version>

namespace swish::mathf {

namespace {

bool special(float v, std::string& out) {
    if (std::isnan(v)) out = "NaN";
    else if (std::isinf(v)) out = v > 0 ? "Infinity" : "-Infinity";
    else if (v == 0) out = "0";
    else return false;
    return true;
}

void upperExponent(std::string& s) {
    for (char& c : s)
        if (c == 'e') c = 'E';
}

// mantissa * 10^exponent as the nearest double without strtod where that is exact: both factors
// are doubles exactly (a mantissa below 2^53, a power of ten up to 10^22), so the one rounding
// of the product or quotient is the correct one. musl's strtod works in long double, which
// WebAssembly emulates in software, and this runs for every number the trace writes.
bool exactDecimal(long long mantissa, int exponent, double& out) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (mantissa < 0 || mantissa >= (1LL << 53) || exponent < -22 || exponent > 22) return false;
    out = exponent >= 0 ? double(mantissa) * kPow10[exponent] : double(mantissa) / kPow10[-exponent];
    return true;
}

// Whether mantissa * 10^exponent reads back as the float `v` (> 0), as strtof would say. The
// nearest double rounds to the same float as the decimal itself unless it lands on a midpoint
// between two floats (every such midpoint is a double), where only strtof can tell.
bool readsBackAs(long long mantissa, int exponent, float v) {
    double d;
    if (exactDecimal(mantissa, exponent, d)) {
        const float f = static_cast<float>(d);
        const double other = d > double(f) ? double(std::nextafter(f, HUGE_VALF)) : double(std::nextafter(f, 0.0f));
        if (d == double(f) || d != (double(f) + other) / 2) return f == v;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%llde%d", mantissa, exponent);
    return std::strtof(buf, nullptr) == v;
}

// printf's "%.*e" of `v` (> 0) at `digits` significant digits as {mantissa, power of ten of its
// last digit}: the float's exact value times a power of ten, rounded to nearest with ties to
// even, in 128-bit integers. False where those do not hold the numbers (far from 1); musl's
// printf works in software long double on WebAssembly, so this spares it for common magnitudes.
bool exactDigits(float v, int digits, long long& mantissa, int& exponent) {
    __extension__ typedef unsigned __int128 U;
    int e2;
    const float frac = std::frexp(v, &e2);
    const auto m2 = static_cast<unsigned long long>(std::ldexp(frac, 24));  // v = m2 * 2^(e2 - 24)
    e2 -= 24;
    const auto pow10 = [](int n) {
        U p = 1;
        for (int i = 0; i < n; ++i) p *= 10;
        return p;
    };
    const int lead = static_cast<int>(std::floor(std::log10(double(v))));  // a guess; a carry corrects it
    const int k = digits - 1 - lead;  // the mantissa is v * 10^k, rounded
    if (k > 27 || k < -27 || e2 > 60 || e2 < -60) return false;
    U num = m2, den = 1;
    if (k >= 0) num *= pow10(k);
    else den *= pow10(-k);
    if (e2 >= 0) num <<= e2;
    else den <<= -e2;
    U q = num / den;
    const U r = num % den;
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    const U low = pow10(digits - 1), high = pow10(digits);
    if (q < low || q > high) return false;  // the guess of the first digit's place was off
    if (q == high) {  // 9.99 -> 10.0, as printf rounds it
        mantissa = static_cast<long long>(q / 10);
        exponent = 1 - k;
    } else {
        mantissa = static_cast<long long>(q);
        exponent = -k;
    }
    return true;
}

// The shortest decimal that reads back as `v`: `digits` significant digits as one integer, and
// the power of ten of its last digit. The correctly rounded n-digit decimal can miss the float's
// rounding interval where that interval is lopsided (at a power of two) while a neighbour one
// unit in the last digit away hits it, so both neighbours are tried too.
struct Decimal {
    long long mantissa;
    int digits, exponent;
};
Decimal shortestDecimal(float v) {
    char buf[48];
    for (int digits = 1; digits <= 9; ++digits) {
        long long mantissa = 0;
        int exponent = 0;
        if (!exactDigits(std::fabs(v), digits, mantissa, exponent)) {
            std::snprintf(buf, sizeof buf, "%.*e", digits - 1, double(std::fabs(v)));
            const char* p = buf;
            for (; *p != 'e'; ++p)
                if (*p != '.') mantissa = mantissa * 10 + (*p - '0');
            exponent = std::atoi(p + 1) - (digits - 1);
        }
        for (long long m : {mantissa, mantissa - 1, mantissa + 1}) {
            if (m > 0 && readsBackAs(m, exponent, std::fabs(v))) {
                const int n = int(std::to_string(m).size());  // a carry (9.99 -> 10.0) adds one
                return {m, n, exponent};
            }
        }
    }
    return {0, 0, 0};  // unreachable: nine digits always read back
}

}  // namespace

namespace printf_path {

std::string toString(float v) {
    std::string s;
    if (special(v, s)) return s;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", double(v));  // what to_chars' general format mimics
    s = buf;
    upperExponent(s);
    return s;
}

double roundTripDouble(float v) {
    if (!std::isfinite(v) || v == 0) return v;
    const Decimal d = shortestDecimal(v);
    // to_chars prints whichever of fixed and exponent notation is shorter. Fixed notation of a
    // whole number needs every digit before the point, so there it writes the float's exact
    // digits (67108872, not the shortest 67108870): the value is then the float itself.
    const int lead = d.exponent + d.digits - 1;  // power of ten of the first digit
    const int fixedChars = lead + 1, expChars = d.digits + (d.digits > 1 ? 1 : 0) + 4;
    if (d.exponent > 0 && fixedChars <= expChars) return v;
    double r;
    if (exactDecimal(d.mantissa, d.exponent, r)) {
        r = v < 0 ? -r : r;
    } else {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s%llde%d", v < 0 ? "-" : "", d.mantissa, d.exponent);
        r = std::strtod(buf, nullptr);
    }
    return static_cast<float>(r) == v ? r : static_cast<double>(v);
}

}  // namespace printf_path

#if defined(__cpp_lib_to_chars)

std::string toString(float v) {
    std::string s;
    if (special(v, s)) return s;
    // %G-style general format at seven digits; to_chars is locale-free and drops trailing zeros.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    s.assign(buf, res.ptr);
    upperExponent(s);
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

#else

std::string toString(float v) { return printf_path::toString(v); }
double roundTripDouble(float v) { return printf_path::roundTripDouble(v); }

#endif

}  // namespace swish::mathf
