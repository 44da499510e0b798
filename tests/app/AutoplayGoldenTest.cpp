// The built-in player's choices, pinned: a minute of the match for several seeds and skills,
// its whole trace hashed and held to the hashes committed in tests/fixtures/autoplay. The
// planner's aims run on a worker pool; the trace must not depend on how many workers a machine
// has or on which finished first.
//
// A deliberate change of the game or of the player changes the hashes: rerun this test with
// SWISH_UPDATE_GOLDEN=1 to write the new ones, and say why in the commit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/Runner.h"

namespace swish {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(SWISH_FIXTURES) / "autoplay" / "golden-traces.txt";

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string traceOf(uint64_t seed, float skill) {
    const fs::path file = fs::temp_directory_path() / ("swish-golden-" + std::to_string(::getpid()) + ".jsonl");
    RunOptions o;
    o.scene = "game";
    o.headless = true;
    o.autoplay = true;
    o.skill = skill;
    o.seed = seed;
    o.seconds = 60;
    o.settings = "";
    o.assets = SWISH_SOURCE_ASSETS;
    o.trace = file.string();
    std::ostringstream err;
    EXPECT_EQ(runGame(o, err, nullptr), 0) << err.str();
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(file);
    return text.str();
}

TEST(AutoplayGolden, TracesMatchTheCommittedOnes) {
    struct Case {
        uint64_t seed;
        float skill;
    } cases[] = {{1, 1}, {2, 0.6f}, {3, 0.3f}, {7, 1}};
    std::map<std::string, std::string> golden;
    {
        std::ifstream in(kGolden);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string key, hash;
            if (line.empty() || line[0] == '#' || !(words >> key >> hash)) continue;
            golden[key] = hash;
        }
    }
    const bool update = std::getenv("SWISH_UPDATE_GOLDEN") != nullptr;
    std::map<std::string, std::string> now;
    for (const Case& c : cases) {
        char key[64], hash[32];
        std::snprintf(key, sizeof key, "seed=%llu,skill=%.2f", static_cast<unsigned long long>(c.seed), c.skill);
        const std::string trace = traceOf(c.seed, c.skill);
        ASSERT_GT(trace.size(), 1000u) << key;
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(trace)));
        now[key] = hash;
        if (!update) {
            EXPECT_EQ(golden[key], hash) << key << ": the player's shots or the match changed";
        }
    }
    if (update) {
        std::ofstream out(kGolden);
        out << "# seed,skill  FNV-1a of a 60-second autoplay trace of the game scene (tests/app/AutoplayGoldenTest.cpp)\n";
        for (auto& [k, h] : now) out << k << " " << h << "\n";
    }
}

}  // namespace
}  // namespace swish
