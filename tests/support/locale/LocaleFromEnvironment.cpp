// SPDX-License-Identifier: BSL-1.0
// Linked into the tests that run under several locales (LOCALES of
// velcore_add_test): before main, the process takes the locale that LC_ALL
// names, as a host that calls setlocale(LC_ALL, "") does. A locale the
// machine lacks ends the run at once.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>

namespace {

const char* NamedLocale()
{
    const char* name = std::getenv("LC_ALL");
    return name && *name ? name : nullptr;
}

const bool g_bTaken = [] {
    if (const char* name = NamedLocale())
        std::locale::global(std::locale(name));
    return true;
}();

TEST(Locale, IsTheOneTheRunNames)
{
    ASSERT_TRUE(g_bTaken);
    const char* name = NamedLocale();
    ASSERT_NE(name, nullptr) << "LC_ALL names the locale of the run";
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), name);
    EXPECT_EQ(std::locale().name(), name);
}

} // namespace
