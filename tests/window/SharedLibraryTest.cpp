/*
 * Takes a SharedLibrary through both outcomes of load(), a name that cannot be found and one that
 * can, and checks what symbol() and error() give after each.
 */
#include <gtest/gtest.h>

#include "platform/desktop/SharedLibrary.h"

namespace swish {
namespace {

TEST(SharedLibrary, AMissingLibraryIsReportedByNameAndHasNoFunctions) {
    SharedLibrary lib("libswish-no-such-library.so.7");
    EXPECT_FALSE(lib.load());
    EXPECT_NE(lib.error().find("libswish-no-such-library.so.7"), std::string::npos) << lib.error();
    EXPECT_EQ(lib.symbol("anything"), nullptr);
    EXPECT_FALSE(lib.load());  // the answer does not change, nor does the reason
    EXPECT_NE(lib.error().find("libswish-no-such-library.so.7"), std::string::npos);
}

TEST(SharedLibrary, FindsTheFunctionsOfALibraryThatIsThere) {
    SharedLibrary lib("libm.so.6");
    ASSERT_TRUE(lib.load()) << lib.error();
    // The address comes back untyped, so the cast has to match cos's C signature; cos(0) is
    // exactly 1.
    auto* cosine = reinterpret_cast<double (*)(double)>(lib.symbol("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(lib.symbol("swish_no_such_function"), nullptr);
}

}  // namespace
}  // namespace swish
