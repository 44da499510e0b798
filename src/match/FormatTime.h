#pragma once
// The time label's digit pattern "00:00": the seconds rounded to a whole number, at least four
// digits, a colon before the last two. Not a clock: 125 s reads 01:25.
#include <string>

namespace swish {

// `seconds` must be finite and not negative.
std::string formatTime(float seconds);

}  // namespace swish
