// The command line: the input's lines are the arguments. Any argv is refused with exit 2 and a
// message, ends with 0 (--help, --version), or is accepted with every value inside the bounds
// docs/cli.md gives it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/runtime/Time.h"

namespace {

// Aborting is what makes the fuzzer count a broken rule as a crash and keep the input that caused
// it.
void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "accepted out of bounds: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"swish"};
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The cap counts the program name, so at most 63 lines become arguments and the rest are
    // dropped. An empty line inside the text is an empty argument, but a final newline adds none:
    // "--dt\n\n0\n" gives "--dt", "" and "0".
    while (!text.empty() && args.size() < 64) {
        const size_t nl = text.find('\n');
        args.emplace_back(text.substr(0, nl));
        // Without the npos case, npos + 1 would wrap to 0 and the last line would be added again
        // until the cap.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    }
    // These pointers reach into the strings of args, which must not change from here on. An
    // argument with a NUL byte ends there for the parser.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    swish::RunOptions o;
    std::ostringstream msg, err;
    const int code = swish::parseCommandLine(int(args.size()), argv.data(), o, msg, err);
    if (code == 2) {
        // rfind from position 0 matches only at the start.
        require(err.str().rfind("swish: ", 0) == 0, "a refusal without its message");
        return 0;
    }
    if (code == 0) return 0;  // --help, --version
    require(code == -1, "an exit code the command line does not have");
    require(err.str().empty(), "a message on an accepted command line");
    require(!o.scene.empty(), "--scene");
    require(!o.frames || *o.frames >= 0, "--frames");
    // An unset option passes; infinity would pass the comparison alone, hence isfinite.
    require(!o.seconds || (std::isfinite(*o.seconds) && *o.seconds >= 0), "--seconds");
    require(std::isfinite(o.dt) && o.dt >= swish::Time::kMinFrameTime, "--dt");
    require(o.width >= 1 && o.width <= 16384 && o.height >= 1 && o.height <= 16384, "--size");
    require(o.skill >= 0 && o.skill <= 1, "--autoplay");
    for (const std::string& n : o.tracePose) require(!n.empty(), "--trace-pose");
    require(o.tracePose.empty() || !o.trace.empty(), "--trace-pose without --trace");
    for (const swish::FieldOverride& s : o.sets)
        require(!s.object.empty() && !s.component.empty() && !s.field.empty() && !s.valueText.empty(), "--set");
    require(!(o.headless && !o.screenshot.empty()), "--screenshot with --headless");
    require(!o.assets.empty(), "--assets");
    return 0;
}
