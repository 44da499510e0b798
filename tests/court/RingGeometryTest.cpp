// The scene generator lays the rim's bars, the goal trigger and the backboard out on the ring
// that GoalHoop builds its colliders on: both must name the same ring.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "court/GoalHoop.h"

namespace swish {
namespace {

std::string generatorSource() {
    std::ifstream in(std::string(SWISH_SOURCE_ASSETS) + "/../tools/gen_scenes.py");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RingGeometry, TheSceneGeneratorUsesGoalHoopsRing) {
    const std::string py = generatorSource();
    ASSERT_FALSE(py.empty()) << "tools/gen_scenes.py not found";
    const std::string num = R"(\s*(-?[0-9.]+)\s*)";
    std::smatch c, r;
    ASSERT_TRUE(std::regex_search(py, c, std::regex("\\nRING_C = \\(" + num + "," + num + "," + num + "\\)")));
    ASSERT_TRUE(std::regex_search(py, r, std::regex("\\nRING_R =" + num + "\\n")));
    EXPECT_EQ(std::stof(c[1]), GoalHoop::kRingCentre.x);
    EXPECT_EQ(std::stof(c[2]), GoalHoop::kRingCentre.y);
    EXPECT_EQ(std::stof(c[3]), GoalHoop::kRingCentre.z);
    EXPECT_EQ(std::stof(r[1]), GoalHoop::kRingRadius);
}

}  // namespace
}  // namespace swish
