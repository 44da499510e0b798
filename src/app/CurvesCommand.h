#pragma once
// `swish curves`: the easing preset catalogue as CSV samples, as its keys, or drawn as a grid
// of labelled plots (PNG), for anyone choosing a curve.
#include <ostream>

namespace swish {

// argv[0] is "curves". Returns the exit code.
int runCurvesCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace swish
