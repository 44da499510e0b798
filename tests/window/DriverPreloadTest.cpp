/*
 * Checks where the driver lookup searches under different settings of an environment variable,
 * then that the preload leaves the driver loaded. The path found with the variable unset is the
 * reference for both. The variable is process-wide, so a scoped guard holds each setting.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/desktop/DriverPreload.h"

namespace swish {
namespace {

// LIBGL_DRIVERS_PATH set (or unset) for a scope, as it was afterwards.
class DriversPath {
public:
    explicit DriversPath(const std::optional<std::string>& value) {
        // Copied, since the setenv below may invalidate the pointer getenv returned.
        if (const char* v = std::getenv(kName)) saved_ = v;
        if (value) ::setenv(kName, value->c_str(), 1);
        else ::unsetenv(kName);
    }
    ~DriversPath() {
        if (saved_) ::setenv(kName, saved_->c_str(), 1);
        else ::unsetenv(kName);
    }

private:
    static constexpr const char* kName = "LIBGL_DRIVERS_PATH";
    // Empty when the variable was unset, which differs from set to an empty string.
    std::optional<std::string> saved_;
};

TEST(DriverPreload, FindsTheDriverWhereMesasLoaderLooksAndLoadsIt) {
    std::string installed;
    {
        DriversPath none(std::nullopt);
        installed = mesaDriverPath();
    }
    if (installed.empty()) GTEST_SKIP() << "no Mesa GL driver here";
    const std::string dir = installed.substr(0, installed.rfind('/'));
    // For a folder /usr/lib/dri, 12 characters, this compares the text from index 8.
    EXPECT_EQ(dir.substr(dir.size() - 4), "/dri") << installed;

    struct Case {
        std::optional<std::string> path;
        std::string found;
    };
    const Case cases[] = {
        {std::nullopt, installed},                                   // beside the GLX library
        {"/nonexistent/swish", ""},                                  // the variable is all Mesa reads
        {"/nonexistent/swish:" + dir, installed},                    // its first folder holding one
        {":" + dir + ":/nonexistent/swish", installed},              // empty entries skipped
        {"", ""},
    };
    for (const Case& c : cases) {
        DriversPath set(c.path);
        EXPECT_EQ(mesaDriverPath(), c.found) << (c.path ? "'" + *c.path + "'" : "unset");
    }

    // Unset again, so the preload searches under the setting that gave the reference path.
    DriversPath none(std::nullopt);
    ASSERT_TRUE(preloadGlDriver().get());
    // RTLD_NOLOAD yields a handle only for a library already loaded, so this probe cannot load the
    // driver itself.
    void* loaded = ::dlopen(installed.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr) << installed << " is not loaded after the preload";
    if (loaded) ::dlclose(loaded);  // the count RTLD_NOLOAD added
}

}  // namespace
}  // namespace swish
