// The built-in player's choices, pinned: a minute of the match for several seeds and skills,
// its whole trace hashed and held to the hashes committed in tests/fixtures/autoplay. The
// planner's aims run on a worker pool; the trace must not depend on how many workers a machine
// has or on which finished first. golden-lines.txt keeps each trace line's hash with its frame,
// event and object, so a changed trace is reported at its first differing event.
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
#include <vector>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "nlohmann/json.hpp"

namespace swish {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(SWISH_FIXTURES) / "autoplay" / "golden-traces.txt";
const fs::path kGoldenLines = fs::path(SWISH_FIXTURES) / "autoplay" / "golden-lines.txt";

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

// One trace line as the line file keeps it: where it is and what it says, and its hash.
struct Line {
    std::string frame, event, object, hash;
    bool operator==(const Line&) const = default;
    std::string where() const { return "frame " + frame + ", event " + event + ", object " + object; }
};

std::string field(const nlohmann::json& j, const char* key) {
    if (!j.contains(key)) return "-";
    return j[key].is_string() ? j[key].get<std::string>() : j[key].dump();
}

std::vector<Line> linesOf(const std::string& trace) {
    std::vector<Line> out;
    std::istringstream in(trace);
    for (std::string text; std::getline(in, text);) {
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        char hash[32];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(text)));
        out.push_back({field(j, "f"), field(j, "ev"), field(j, "obj"), hash});
    }
    return out;
}

// Where `now` first parts from `was`, or empty when they agree.
std::string firstDifference(const std::vector<Line>& was, const std::vector<Line>& now, const std::string& trace) {
    std::vector<std::string> text;
    std::istringstream in(trace);
    for (std::string t; std::getline(in, t);) text.push_back(t.size() > 300 ? t.substr(0, 300) + "..." : t);
    for (size_t i = 0; i < std::max(was.size(), now.size()); ++i) {
        const std::string at = "line " + std::to_string(i + 1) + ": ";
        if (i >= now.size()) return at + "the trace ends early; expected " + was[i].where();
        if (i >= was.size()) return at + "the trace runs on with " + now[i].where() + ": " + text[i];
        if (was[i] == now[i]) continue;
        if (was[i].where() == now[i].where()) return at + was[i].where() + " says something else now: " + text[i];
        return at + "expected " + was[i].where() + ", got " + now[i].where() + ": " + text[i];
    }
    return {};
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
    std::map<std::string, std::vector<Line>> goldenLines;
    {
        std::ifstream in(kGoldenLines);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string key;
            Line l;
            if (line.empty() || line[0] == '#' || !(words >> key >> l.frame >> l.event >> l.hash)) continue;
            std::getline(words >> std::ws, l.object);  // the rest: names may have spaces
            goldenLines[key].push_back(l);
        }
    }
    const bool update = std::getenv("SWISH_UPDATE_GOLDEN") != nullptr;
    std::map<std::string, std::string> now;
    std::map<std::string, std::vector<Line>> nowLines;
    for (const Case& c : cases) {
        char key[64], hash[32];
        std::snprintf(key, sizeof key, "seed=%llu,skill=%.2f", static_cast<unsigned long long>(c.seed), c.skill);
        const std::string trace = traceOf(c.seed, c.skill);
        ASSERT_GT(trace.size(), 1000u) << key;
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(trace)));
        now[key] = hash;
        nowLines[key] = linesOf(trace);
        if (!update) {
            EXPECT_EQ(golden[key], hash) << key << ": the player's shots or the match changed";
            const std::string diff = firstDifference(goldenLines[key], nowLines[key], trace);
            EXPECT_TRUE(diff.empty()) << key << ": " << diff;
        }
    }
    if (update) {
        std::ofstream out(kGolden);
        out << "# seed,skill  FNV-1a of a 60-second autoplay trace of the game scene (tests/app/AutoplayGoldenTest.cpp)\n";
        for (auto& [k, h] : now) out << k << " " << h << "\n";
        std::ofstream lines(kGoldenLines);
        lines << "# seed,skill frame event hash object: each line of the traces in golden-traces.txt "
                 "(tests/app/AutoplayGoldenTest.cpp)\n";
        for (auto& [k, ls] : nowLines)
            for (const Line& l : ls) lines << k << " " << l.frame << " " << l.event << " " << l.hash << " " << l.object << "\n";
    }
}

}  // namespace
}  // namespace swish
