#include <velcore/Version.h>

#include <gtest/gtest.h>

#include <string>

// The library a test runs with is the one its headers describe, and the
// macros agree with one another.
TEST(Version, LibraryMatchesHeaders)
{
    const std::string parts = std::to_string(VELCORE_VERSION_MAJOR) + "." + std::to_string(VELCORE_VERSION_MINOR) +
                              "." + std::to_string(VELCORE_VERSION_PATCH);
    EXPECT_EQ(parts, VELCORE_VERSION_STRING);
    EXPECT_EQ(std::string(GetVelcoreVersion()), VELCORE_VERSION_STRING);
    EXPECT_EQ(GetVelcoreVersionNumber(), VELCORE_VERSION);
}
