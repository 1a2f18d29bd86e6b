/*
 * Checks that OpenInBrowser returns true, a refusal, for empty text, a leading dash, a space or an
 * embedded zero byte.
 */
#include "PLATFORM/Browser.h"

#include <gtest/gtest.h>

#include <string>

namespace navarel::platform {
namespace {

TEST(OpenInBrowser, RefusesWhatCouldNotBeOneUrlArgument)
{
    using namespace std::string_literals;
    EXPECT_TRUE(OpenInBrowser(""));
    EXPECT_TRUE(OpenInBrowser("--help"));
    EXPECT_TRUE(OpenInBrowser("-x https://example.com/"));
    EXPECT_TRUE(OpenInBrowser("https://example.com/\0--version"s));
}

}  // namespace
}  // namespace navarel::platform
