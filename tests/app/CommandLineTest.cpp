/*
 * Feeds argument lists to parseCommandLine and checks the options it fills in, the code it returns
 * and its error text. The tests go through parse(), which builds an argv and hands back the code:
 * -1 when the options are accepted and the run may go on, 0 when the request is already answered,
 * as with --help, and 2 for a bad option. Each call gets a fresh RunOptions, so no case sees
 * values left by another.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app/CommandLine.h"

using namespace swish;

namespace {

// The fixture folder must exist, as a path that does not is turned down for both --assets and
// --input.
const std::string kAssets = std::string(SWISH_FIXTURES) + "/assets";

// Takes args by value because it puts the program name in front, where argv[0] stands. The
// pointers in argv point into the strings of args, so args must not change once they are
// collected. The error text is handed out only when the caller passes err.
int parse(std::vector<std::string> args, RunOptions& o, std::string* err = nullptr) {
    args.insert(args.begin(), "swish");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream msg, e;
    const int code = parseCommandLine(int(argv.size()), argv.data(), o, msg, e);
    if (err) *err = e.str();
    return code;
}

TEST(CommandLine, ReadsEveryOption) {
    RunOptions o;
    // The file given to --input is JSON, not a script, and still passes: at this stage its content
    // is not judged.
    ASSERT_EQ(parse({"--headless", "--scene", "game", "--frames", "10", "--seconds", "2.5", "--dt", "0.02", "--size",
                     "640x480", "--autoplay=0.25", "--seed", "18446744073709551615", "--trace", "-", "--trace-pose",
                     "Shooter,Hoop", "--set", "GameManager/GameMgr.targetscore=[1,2]", "--set", "A/B.c=\"x y\"",
                     "--settings", "/tmp/s.json", "--assets", kAssets, "--input", kAssets + "/scenes/index.json",
                     "--record", "/tmp/r.txt", "--render-scale", "0.75"},
                    o),
              -1);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "game");
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.dt, 0.02f);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.skill, 0.25f);
    // 2^64 - 1, the largest value a 64-bit seed can hold; reading it through a signed integer or a
    // double would not give it back.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.trace, "-");
    EXPECT_EQ(o.tracePose, (std::vector<std::string>{"Shooter", "Hoop"}));
    ASSERT_EQ(o.sets.size(), 2u);
    // GameManager/GameMgr.targetscore=[1,2] is split at the slash, the dot and the equals sign:
    // object GameManager, field targetscore.
    EXPECT_EQ(o.sets[0].object, "GameManager");
    EXPECT_EQ(o.sets[0].field, "targetscore");
    // The value stays the JSON text as typed, quotes and space included; it is not decoded here.
    EXPECT_EQ(o.sets[1].valueText, "\"x y\"");
    EXPECT_EQ(o.settings, "/tmp/s.json");
    EXPECT_EQ(o.assets, kAssets);
    EXPECT_EQ(o.record, "/tmp/r.txt");
    EXPECT_EQ(o.renderScale, 0.75f);
}

TEST(CommandLine, Defaults) {
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    RunOptions o;
    ASSERT_EQ(parse({}, o), -1);
    EXPECT_EQ(o.scene, "menu");
    EXPECT_FALSE(o.headless);
    // One check for three defaults: if frames, seconds or seed were not 0, the whole expression
    // would be true.
    EXPECT_FALSE(o.frames || o.seconds || o.seed);
    EXPECT_EQ(o.dt, 1.0f / 60);
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
    EXPECT_FALSE(o.autoplay);
    EXPECT_EQ(o.renderScale, 0.0f);  // adapts
    EXPECT_EQ(o.settings, "/cfg/swish/settings.json");
    EXPECT_EQ(o.assets, SWISH_SOURCE_ASSETS);  // the source tree's, as nothing is installed

    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/me", 1);
    // With XDG_CONFIG_HOME gone, the settings path falls back to .config under HOME. A bare
    // --autoplay, without =SKILL, means full skill.
    RunOptions bare;
    ASSERT_EQ(parse({"--autoplay"}, bare), -1);
    EXPECT_EQ(bare.settings, "/home/me/.config/swish/settings.json");
    EXPECT_TRUE(bare.autoplay);
    EXPECT_EQ(bare.skill, 1.0f);
}

TEST(CommandLine, BadOptionsExitTwoNamingTheOption) {
    // Each pair holds the arguments and a piece of text the error must contain. Where the piece is
    // only an option's name or the stray argument, the rest of the wording is left free.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "--bogus"},
        {{"game"}, "game"},
        {{"--frames", "ten"}, "--frames: expected a whole number >= 0, got 'ten'"},
        {{"--frames", "-1"}, "--frames: expected a whole number >= 0, got '-1'"},
        {{"--frames"}, "--frames"},
        {{"--seconds", "nan"}, "--seconds: expected a number of seconds >= 0, got 'nan'"},
        {{"--dt", "0"}, "--dt: expected a number of seconds, at least 0.0001, got '0'"},
        {{"--dt", "1e-45"}, "--dt: expected a number of seconds, at least 0.0001, got '1e-45'"},
        {{"--dt", "0.00009"}, "--dt: expected a number of seconds, at least 0.0001, got '0.00009'"},
        // Given but empty is bad too, not absent.
        {{"--frames", ""}, "--frames: expected a whole number >= 0, got ''"},
        {{"--seconds", ""}, "--seconds: expected a number of seconds >= 0, got ''"},
        {{"--dt", ""}, "--dt: expected a number of seconds, at least 0.0001, got ''"},
        {{"--seed", ""}, "--seed: expected a whole number >= 0, got ''"},
        {{"--size", ""}, "--size: expected WxH in pixels (e.g. 1280x720), got ''"},
        {{"--size", "1280x"}, "--size: expected WxH in pixels (e.g. 1280x720), got '1280x'"},
        {{"--size", "0x720"}, "--size: expected WxH in pixels (e.g. 1280x720), got '0x720'"},
        {{"--autoplay=1.5"}, "--autoplay: SKILL must be a number in 0..1, got '1.5'"},
        {{"--autoplay=much"}, "--autoplay: SKILL must be a number in 0..1, got 'much'"},
        {{"--seed", "-1"}, "--seed: expected a whole number >= 0, got '-1'"},
        {{"--trace-pose", "Hoop"}, "--trace-pose requires --trace"},
        {{"--trace", "-", "--trace-pose", "Hoop,,Ball"}, "--trace-pose: empty object name in 'Hoop,,Ball'"},
        {{"--set", "GameMgr.targetscore=1"}, "--set: expected OBJ/COMP.FIELD=JSON, got 'GameMgr.targetscore=1'"},
        {{"--set", "A/B.c=1", "D/E.f=2"}, "D/E.f=2"},
        {{"--headless", "--screenshot", "x.png"}, "--screenshot: needs a window; it does not go with --headless"},
        {{"--input", "/nonexistent/script.txt"}, "--input"},
        {{"--assets", "/nonexistent/assets"}, "--assets"},
        {{"--scene", ""}, "--scene: expected a scene name"},
        {{"--render-scale", "0.4"}, "--render-scale: expected a number in 0.5..1, got '0.4'"},
        {{"--render-scale", "1.01"}, "--render-scale: expected a number in 0.5..1, got '1.01'"},
        {{"--render-scale", "nan"}, "--render-scale: expected a number in 0.5..1, got 'nan'"},
        {{"--render-scale", ""}, "--render-scale: expected a number in 0.5..1, got ''"},
    };
    for (auto& [args, message] : cases) {
        RunOptions o;
        std::string err;
        EXPECT_EQ(parse(args, o, &err), 2) << args[0];
        // A search rather than a comparison, so the message may have other text around the wanted
        // piece.
        EXPECT_NE(err.find(message), std::string::npos) << "got: " << err << "wanted: " << message;
    }
}

TEST(CommandLine, HelpAndVersionExitZero) {
    for (const char* a : {"--help", "--version"}) {
        RunOptions o;
        EXPECT_EQ(parse({a}, o), 0) << a;
    }
}

}  // namespace
