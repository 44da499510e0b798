// The built binary plays the game on its own: real physics, real scenes, only pointer input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Plays the swish binary headless in a child process, with its autoplay throwing the balls, and
// judges the game purely by the trace it writes. Each test passes its arguments to runSwish,
// checks the exit code, then walks the parsed events in the order they were written, so the checks
// on sequence rest on trace order. The predicates below pick out events by kind and object. Runs
// share no files, and each test states its own seed or takes the default.
struct SwishRun {
    int exitCode = -1;
    std::vector<json> events;
};

// Runs swish headless with the given arguments and reads its trace back.
SwishRun runSwish(const std::string& args, const std::string& tag) {
    // The tag keeps two runs of one test apart, and the process id keeps apart test processes
    // running at the same time.
    const fs::path dir = fs::temp_directory_path() / ("swish-play-" + tag + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path trace = dir / "trace.jsonl";
    const std::string cmd = std::string(SWISH_BINARY) + " --headless --settings " + (dir / "settings.json").string() +
                            " --trace " + trace.string() + " " + args + " 2>" + (dir / "err.txt").string();
    SwishRun r;
    const int status = std::system(cmd.c_str());
    // A child ended by a signal has no exit code and stays at -1, so the callers' check for 0
    // fails.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(trace);
    // A trace that was never written gives no events; a line that is not valid JSON throws and
    // fails the test.
    for (std::string line; std::getline(in, line);) r.events.push_back(json::parse(line));
    fs::remove_all(dir);
    return r;
}

// Looking up a missing key in a const json is not allowed, so "obj" is tested for first; "ev" must
// be in every event.
bool is(const json& e, const char* ev, const char* obj = nullptr) {
    return e["ev"] == ev && (!obj || (e.contains("obj") && e["obj"] == obj));
}
bool activated(const json& e, const char* obj) { return is(e, "active", obj) && e["on"] == true; }

TEST(PlayThrough, AutoplayClearsThreeLevelsEachWithBonusShotAndLevelUp) {
    SwishRun r = runSwish("--scene game --autoplay --seconds 600 --seed 7", "levels");
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_FALSE(r.events.empty());

    // Walk the levels: each must run bonus panel -> slow motion -> level-up panel -> next level.
    int levelUps = 0;
    bool bonus = false, slow = false;
    for (const json& e : r.events) {
        if (activated(e, "BonusShotPanel")) bonus = true;
        // Half speed counts only once the bonus panel has been seen, which enforces the order.
        // Both flags are cleared at each level-up, so one level cannot vouch for the next.
        if (is(e, "timescale") && e["v"] == 0.5 && bonus) slow = true;
        if (activated(e, "LevelUpPanel")) {
            EXPECT_TRUE(bonus && slow) << "level-up " << levelUps + 1 << " without bonus shot and slow motion";
            ++levelUps;
            bonus = slow = false;
        }
    }
    EXPECT_GE(levelUps, 3);

    // The level label reached at least level 4.
    int highest = 0;
    // The number is read from the eighth character on and compared as an integer, so 10 ranks
    // above 9.
    for (const json& e : r.events)
        if (is(e, "text", "LevelText")) highest = std::max(highest, std::stoi(e["text"].get<std::string>().substr(7)));
    EXPECT_GE(highest, 4);
}

TEST(PlayThrough, FullSkillScoresMostOrdinaryShotsOfLevelOne) {
    SwishRun r = runSwish("--scene game --autoplay=1 --seconds 60 --seed 3", "skill");
    ASSERT_EQ(r.exitCode, 0);
    // Level 1 runs until the bonus shot is announced. A goal belongs to the last ball thrown
    // before it (a flight is shorter than the time between two shots).
    std::vector<int> goalsPerShot;
    for (const json& e : r.events) {
        if (activated(e, "BonusShotPanel")) break;
        if (is(e, "spawn") && e["tag"] == "BasketBall") goalsPerShot.push_back(0);
        // A goal sound before the first throw has no ball to belong to and is dropped.
        if (is(e, "sound", "GoalArea") && !goalsPerShot.empty()) ++goalsPerShot.back();
    }
    int scored = 0;
    // A shot counts once however many goal sounds followed it.
    for (int g : goalsPerShot) scored += g > 0;
    ASSERT_GE(goalsPerShot.size(), 10u);
    // At least 70 percent in whole numbers: 7 of 10 passes with 70 >= 70, 6 of 10 fails.
    EXPECT_GE(scored * 10, static_cast<int>(goalsPerShot.size()) * 7)
        << scored << " of " << goalsPerShot.size() << " shots scored";
}

TEST(PlayThrough, LowSkillMissesMoreThanFullSkill) {
    auto rate = [](const SwishRun& r) {
        int shots = 0, goals = 0;
        for (const json& e : r.events) {
            if (is(e, "spawn") && e["tag"] == "BasketBall") ++shots;
            if (is(e, "sound", "GoalArea")) ++goals;
        }
        // No shots gives 0, so a full-skill run that never throws fails the comparison below.
        return shots ? double(goals) / shots : 0.0;
    };
    SwishRun full = runSwish("--scene game --autoplay=1 --seconds 40 --seed 5", "full");
    SwishRun low = runSwish("--scene game --autoplay=0.2 --seconds 40 --seed 5", "low");
    ASSERT_EQ(full.exitCode, 0);
    ASSERT_EQ(low.exitCode, 0);
    // The gap must exceed 0.2: with 0.9 at full skill, low skill must stay under 0.7.
    EXPECT_LT(rate(low), rate(full) - 0.2);
}

TEST(PlayThrough, AutoplayFromTheMenuPressesPlayAndReachesTheGame) {
    SwishRun r = runSwish("--autoplay --seconds 20", "menu");
    ASSERT_EQ(r.exitCode, 0);
    std::vector<std::string> scenes;
    for (const json& e : r.events)
        if (is(e, "scene")) scenes.push_back(e["name"]);
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[0], "menu");
    EXPECT_EQ(scenes[1], "game");
    // And it plays there: at least one ball thrown.
    bool thrown = false;
    // The tag is looked up only on spawn events, as && stops at the first false.
    for (const json& e : r.events) thrown |= is(e, "spawn") && e["tag"] == "BasketBall";
    EXPECT_TRUE(thrown);
}

TEST(PlayThrough, SameSeedGivesTheSameTrace) {
    SwishRun a = runSwish("--scene game --autoplay=0.7 --seconds 90 --seed 11", "a");
    SwishRun b = runSwish("--scene game --autoplay=0.7 --seconds 90 --seed 11", "b");
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    // Equal sizes keep the index below within both traces.
    ASSERT_EQ(a.events.size(), b.events.size());
    for (size_t i = 0; i < a.events.size(); ++i) ASSERT_EQ(a.events[i], b.events[i]) << "first difference at line " << i;
}

}  // namespace
