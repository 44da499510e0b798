/*
 * Checks that a fresh engine counts one frame after one step.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Engine.h"

TEST(Smoke, EngineSteps) {
    swish::Engine e;
    e.step(1.0f / 60);
    EXPECT_EQ(e.time().frameCount(), 1);
}
