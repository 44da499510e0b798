/*
 * Checks that formatTime rounds to whole seconds and then splits the decimal digits, the last two
 * after the colon and the rest before it, so 125 gives "01:25" and 59.6 gives "00:60".
 */
#include <gtest/gtest.h>

#include "match/FormatTime.h"

namespace {

struct Case {
    float seconds;
    const char* text;
};

TEST(FormatTime, DigitPatternNotAClock) {
    const Case cases[] = {
        {0, "00:00"},        {0.4f, "00:00"},     {0.5f, "00:01"},    {9.2f, "00:09"},
        {59.4f, "00:59"},    {59.6f, "00:60"},    {60, "00:60"},      {90, "00:90"},
        {100, "01:00"},      {125, "01:25"},      {12345, "123:45"},  {99.5f, "01:00"},
        {123456, "1234:56"}, {0.09f, "00:00"},    {1e-30f, "00:00"},  {2.5f, "00:03"},
        // Seven significant digits first: these floats sit just below the half.
        {0.49999997f, "00:01"}, {59.499996f, "00:60"}, {59.4999f, "00:59"}, {1234567.4f, "12345:67"},
        {1e8f, "1000000:00"},
    };
    // All rows share this expectation, so the message names the value that failed.
    for (const Case& c : cases) EXPECT_EQ(swish::formatTime(c.seconds), c.text) << "value " << c.seconds;
}

}  // namespace
