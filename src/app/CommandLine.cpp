/*
 * Turns the argument list into a filled RunOptions, or into an exit code with a message. CLI11
 * splits the arguments first and checks that given files and folders exist; the numbers, the size
 * and the lists come in as text and are then checked one by one, so a bad value is reported
 * together with its option. The first failure ends the run with code 2, and options handled before
 * it may already be written to the result. Default paths for settings and assets are looked up
 * last, and only when their option was not given.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "app/Version.h"
#include "platform/runtime/Time.h"

namespace swish {

namespace fs = std::filesystem;

std::string defaultSettingsPath() {
    // A variable that is set but empty counts as unset. With XDG_CONFIG_HOME empty and HOME=/h,
    // the result is /h/.config/swish/settings.json.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/swish/settings.json";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/swish/settings.json";
    return "";
}

std::string defaultAssetsDir() {
    // The error_code overloads report failure through ec instead of throwing, so a missing link or
    // folder just leads on to the next candidate.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // The path starts from the binary's real location, not the working directory:
        // /usr/bin/swish gives /usr/bin/../share/swish/assets, which weakly_canonical shortens to
        // /usr/share/swish/assets.
        const fs::path installed = exe.parent_path() / ".." / "share" / "swish" / "assets";
        if (fs::is_directory(installed, ec)) return fs::weakly_canonical(installed, ec).string();
    }
#ifdef SWISH_SOURCE_ASSETS
    if (fs::is_directory(SWISH_SOURCE_ASSETS, ec)) return SWISH_SOURCE_ASSETS;
#endif
    return "";
}

namespace {

// Accepts the text only if the number uses all of it: "12" passes, while "12x", " 12", "+12" and a
// value too large for T fail. A failed call can still have changed `out` ("12x" stores 12), so use
// `out` only after true.
template <class T>
bool parseWhole(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Splits at the first 'x', so "1280x720" gives 1280 and 720, and "1x2x3" fails because "2x3" is
// not a whole number. Both sides must lie in 1..16384.
bool parseSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    return parseWhole(s.substr(0, x), w) && parseWhole(s.substr(x + 1), h) && w > 0 && h > 0 && w <= 16384 &&
           h <= 16384;
}

}  // namespace

int parseCommandLine(int argc, const char* const* argv, RunOptions& out, std::ostream& msg, std::ostream& err) {
    CLI::App app{"Swish: a 3D basketball shooting game.", "swish"};
    app.set_version_flag("--version", versionString());
    std::string frames, seed, size, sets1, seconds, dt;
    std::vector<std::string> sets;
    std::string tracePose;
    app.add_option("--scene", out.scene, "start in this scene (default: menu)");
    app.add_flag("--headless", out.headless, "no window and no audio device; frames run back to back");
    // Given-ness is read from the options, not from the text: an empty value is a bad value.
    CLI::Option* framesOpt = app.add_option("--frames", frames, "stop after N frames")->type_name("N");
    CLI::Option* secondsOpt =
        app.add_option("--seconds", seconds, "stop after S seconds of real (unscaled) time")->type_name("S");
    CLI::Option* dtOpt =
        app.add_option("--dt", dt, "frame time in headless mode (default 1/60, at least 0.0001)")->type_name("SECONDS");
    CLI::Option* sizeOpt = app.add_option("--size", size, "screen size in pixels (default 1280x720)")->type_name("WxH");
    app.add_option("--input", out.input, "replay an input script")->type_name("FILE")->check(CLI::ExistingFile);
    app.add_option("--record", out.record, "write this run's input as an input script")->type_name("FILE");
    std::string skill;
    // The value is optional: a bare --autoplay counts as given but leaves `skill` empty, which
    // keeps the default skill.
    CLI::Option* autoplay = app.add_option("--autoplay", skill, "the built-in player plays; SKILL 0..1 (default 1)")
                                ->type_name("[=SKILL]")
                                ->expected(0, 1);
    CLI::Option* seedOpt =
        app.add_option("--seed", seed, "seed of the random source (default 1 when headless)")->type_name("N");
    CLI::Option* trace =
        app.add_option("--trace", out.trace, "write the event trace as JSON lines; '-' is standard output")
            ->type_name("FILE");
    app.add_option("--trace-pose", tracePose, "also trace the world pose of these objects every frame")
        ->type_name("NAMES")
        ->needs(trace);
    // Each --set takes exactly one value and repeats are collected in order; otherwise a vector
    // option would also swallow the arguments after it.
    app.add_option("--set", sets, "override an authored field on every load of a scene that holds OBJ")
        ->type_name("OBJ/COMP.FIELD=JSON")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    CLI::Option* settings =
        app.add_option("--settings", out.settings, "settings store file")->type_name("FILE");
    CLI::Option* assets = app.add_option("--assets", out.assets, "the assets folder to load scenes from")
                              ->type_name("DIR")
                              ->check(CLI::ExistingDirectory);
    app.add_option("--screenshot", out.screenshot, "write the last drawn frame as PNG (window only)")
        ->type_name("FILE");
    std::string renderScale;
    CLI::Option* renderScaleOpt =
        app.add_option("--render-scale", renderScale, "draw the 3D scene at this fixed share of the pixels a side (0.5..1)")
            ->type_name("S");

    // Help and version requests are thrown too, as types derived from ParseError, so their
    // handlers must come before the general one or they would end as errors with code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, msg, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, msg, err);
    } catch (const CLI::ParseError& e) {
        err << "swish: " << e.what() << "\n(run swish --help for the options)\n";
        return 2;
    }

    // Prints one message and yields the exit code, so a check can report and leave in a single
    // return.
    auto bad = [&](const std::string& text) {
        err << "swish: " << text << "\n";
        return 2;
    };
    if (framesOpt->count()) {
        int64_t n = -1;
        if (!parseWhole(frames, n) || n < 0) return bad("--frames: expected a whole number >= 0, got '" + frames + "'");
        out.frames = n;
    }
    if (secondsOpt->count()) {
        char* end = nullptr;
        const double s = std::strtod(seconds.c_str(), &end);
        // An empty text needs its own test, because strtod reads it as 0 with nothing left over.
        // `*end` catches trailing text such as "5s", and the negated comparison also rejects NaN,
        // which fails every ordering test.
        if (seconds.empty() || *end || !(s >= 0) || !std::isfinite(s))
            return bad("--seconds: expected a number of seconds >= 0, got '" + seconds + "'");
        out.seconds = s;
    }
    if (dtOpt->count()) {
        char* end = nullptr;
        const float v = std::strtof(dt.c_str(), &end);
        if (dt.empty() || *end || !(v >= Time::kMinFrameTime) || !std::isfinite(v))
            return bad("--dt: expected a number of seconds, at least 0.0001, got '" + dt + "'");
        out.dt = v;
    }
    if (sizeOpt->count() && !parseSize(size, out.width, out.height))
        return bad("--size: expected WxH in pixels (e.g. 1280x720), got '" + size + "'");
    if (seedOpt->count()) {
        uint64_t v = 0;
        // The target is unsigned, so from_chars takes no minus sign and "-1" fails here rather
        // than wrapping to a huge seed.
        if (!parseWhole(seed, v)) return bad("--seed: expected a whole number >= 0, got '" + seed + "'");
        out.seed = v;
    }
    out.autoplay = autoplay->count() > 0;
    if (!skill.empty()) {
        char* end = nullptr;
        out.skill = std::strtof(skill.c_str(), &end);
        if (*end || !(out.skill >= 0 && out.skill <= 1))
            return bad("--autoplay: SKILL must be a number in 0..1, got '" + skill + "'");
    }
    // Splits at commas: "Ball,Hoop" finds the comma at 4, stores "Ball", goes on from 5 and stores
    // "Hoop". A doubled, leading or trailing comma makes an empty name and is refused.
    if (!tracePose.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t comma = tracePose.find(',', start);
            std::string name = tracePose.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (name.empty()) return bad("--trace-pose: empty object name in '" + tracePose + "'");
            out.tracePose.push_back(std::move(name));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    for (const std::string& s : sets) {
        FieldOverride o;
        std::string e;
        if (!parseFieldOverride(s, o, e)) return bad("--set: " + e);
        out.sets.push_back(std::move(o));
    }
    if (renderScaleOpt->count()) {
        char* end = nullptr;
        const float v = std::strtof(renderScale.c_str(), &end);
        if (renderScale.empty() || *end || !(v >= 0.5f && v <= 1))
            return bad("--render-scale: expected a number in 0.5..1, got '" + renderScale + "'");
        out.renderScale = v;
    }
    if (out.headless && !out.screenshot.empty())
        return bad("--screenshot: needs a window; it does not go with --headless");
    if (out.scene.empty()) return bad("--scene: expected a scene name");
    // Tests whether the option was given, not whether its text is empty, so an explicit empty path
    // is kept and means settings in memory.
    if (settings->count() == 0) out.settings = defaultSettingsPath();
    if (assets->count() == 0) {
        out.assets = defaultAssetsDir();
        if (out.assets.empty()) return bad("--assets: no assets folder found next to the binary; give one with --assets");
    }
    // Differs from the exit codes, so the caller can tell "go on and run" from a finished help
    // request (0).
    return -1;
}

}  // namespace swish
