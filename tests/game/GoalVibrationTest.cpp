// The goal's vibration in the real match scene, through a device that records it.
#include <gtest/gtest.h>

#include <vector>

#include "game/GoalVibration.h"
#include "game/Sounds.h"
#include "match/GameMgr.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/settings/SettingsStore.h"
#include "support/RecordingDevice.h"
#include "support/TestEngine.h"

namespace swish {
namespace {

using Pattern = std::vector<int32_t>;
// Copied from the constant arrays into vectors, so a recorded vibration can be compared with a
// whole pattern by ==.
const Pattern kTap(std::begin(GoalVibration::kGoal), std::end(GoalVibration::kGoal));
const Pattern kFire(std::begin(GoalVibration::kFireBall), std::end(GoalVibration::kFireBall));
const Pattern kBest(std::begin(GoalVibration::kNewBest), std::end(GoalVibration::kNewBest));

struct Match {
    Match(int storedBest, bool vibrates, int vibrationSetting = -1) {
        te->setDevice(std::make_unique<test::RecordingDevice>(log, vibrates));
        // Settings go in before the scene loads, so they are in place when its components start.
        te->settings().setInt("Best", storedBest);
        // A negative value leaves the key unwritten, which exercises the default rather than a
        // stored value.
        if (vibrationSetting >= 0) te->settings().setInt("vibration", vibrationSetting);
        addGameSounds(te->audio());
        te->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
        EXPECT_TRUE(te->scenes().loadNow("game")) << te->scenes().error();
        te.step(2);
        // gm stays null when the object or the component is missing, so both tests assert on it
        // before calling goal().
        if (SceneObject* m = te->scene().find("GameManager")) gm = m->getComponent<GameMgr>();
    }
    void goal() {
        // Scores directly, without throwing a ball, then runs one frame before the caller looks at
        // the log.
        gm->addScore();
        te.step();
    }
    test::TestEngine te;
    test::DeviceLog log;
    GameMgr* gm = nullptr;
};

TEST(GoalVibration, AGoalTapsTheFireBallsGoalAndTheFirstGoalPastTheBestBuzzLonger) {
    Match m(2, true);
    ASSERT_NE(m.gm, nullptr);
    m.te.step(30);
    EXPECT_TRUE(m.log.vibrations.empty()) << "nothing before a goal";
    m.goal();  // 1: not past the best of 2
    m.goal();  // 1 + 2 = 3: past it
    m.goal();  // 6: past it again, no longer news
    // The scores run 1, 3, 6 against a best of 2, so only the second goal crosses it and kBest
    // appears once.
    const std::vector<Pattern> streak{kTap, kBest, kTap};
    EXPECT_EQ(m.log.vibrations, streak);
    m.gm->islastshot = true;
    m.te.step();
    m.goal();
    // Three earlier goals plus this one; asserting the size first keeps back() off an empty list.
    ASSERT_EQ(m.log.vibrations.size(), 4u);
    EXPECT_EQ(m.log.vibrations.back(), kFire);
}

struct Silent {
    const char* name;
    bool vibrates;
    int setting;  // -1: never set (on)
    // Patterns logged after two goals, whichever patterns they are.
    size_t expected;
};
class GoalVibrationSilent : public testing::TestWithParam<Silent> {};

TEST_P(GoalVibrationSilent, OnlyWhereTheDeviceVibratesAndTheSwitchIsOn) {
    const Silent& c = GetParam();
    Match m(0, c.vibrates, c.setting);
    ASSERT_NE(m.gm, nullptr);
    m.goal();
    m.goal();
    EXPECT_EQ(m.log.vibrations.size(), c.expected);
}

// The lambda turns each case's name into the test's suffix, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GoalVibrationSilent,
                         testing::Values(Silent{"on_by_default", true, -1, 2}, Silent{"switched_on", true, 1, 2},
                                         Silent{"switched_off", true, 0, 0}, Silent{"no_vibration", false, -1, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace swish
