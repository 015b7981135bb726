// SPDX-License-Identifier: BSL-1.0
// The ANSI code page of the Windows layer and its conversions, run under
// the "C" and a UTF-8 locale: the answers must not change.
#include "support/PosixOnly.h"
#include <win32/codepage.h>
#include <win32/win32.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using velwin32::IsUtf8;
using velwin32::Utf8ToWide;
using velwin32::Utf8ToWindows1252;
using velwin32::WideToUtf8;
using velwin32::Windows1252ToUtf8;

TEST(CodePage, Windows1252AndUtf8RoundTrip)
{
    struct S_Case
    {
        std::string m_sAnsi;
        std::string m_sUtf8;
    } const cases[] = {
        {"caf\xE9", "caf\xC3\xA9"},
        {"M\xFCller \x80", "M\xC3\xBCller \xE2\x82\xAC"},
        {"\x9F\x8A\x99", "\xC5\xB8\xC5\xA0\xE2\x84\xA2"}, // Y diaeresis, S caron, trade mark
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // undefined: their own value
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const S_Case& c : cases)
    {
        EXPECT_EQ(Windows1252ToUtf8(c.m_sAnsi), c.m_sUtf8) << c.m_sAnsi;
        EXPECT_EQ(Utf8ToWindows1252(c.m_sUtf8), c.m_sAnsi) << c.m_sUtf8;
    }
    std::string every;
    for (int byte = 0; byte < 256; ++byte)
        every += static_cast<char>(byte);
    EXPECT_TRUE(IsUtf8(Windows1252ToUtf8(every)));
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(every)), every);
}

TEST(CodePage, WhatWindows1252CannotHoldBecomesAQuestionMark)
{
    struct S_Case
    {
        std::string m_sUtf8;
        std::string m_sAnsi;
    } const cases[] = {
        {"\xE2\x9C\x93", "?"},                       // check mark
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "?\xF3" "d?"}, // L stroke and z acute: not 'A' nor 'z', no low byte
        {"\xF0\x9F\x98\x80", "?"},                   // beyond the basic plane: one character
        {"\xC2\x80", "?"},                           // U+0080 has no byte (0x80 is the euro sign)
        {"a\x80z", "a?z"},                           // a byte that is no UTF-8
        {"\xC3", "?"},                               // a cut sequence
        {"\xC0\xAF", "??"},                          // an overlong slash
        {"\xED\xA0\x80", "???"},                     // a surrogate
    };
    for (const S_Case& c : cases)
        EXPECT_EQ(Utf8ToWindows1252(c.m_sUtf8), c.m_sAnsi) << c.m_sUtf8;
}

TEST(CodePage, TellsWellFormedUtf8)
{
    for (const char* text : {"", "plain", "caf\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"})
        EXPECT_TRUE(IsUtf8(text)) << text;
    for (const char* text : {"caf\xE9", "\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"})
        EXPECT_FALSE(IsUtf8(text)) << text;
}

// wchar_t text is UTF-32 here and UTF-16 on Windows.
TEST(CodePage, WideTextIsTheSystemsUnicode)
{
    EXPECT_EQ(Utf8ToWide("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), L"\u00E9\u20AC\U0001F600");
    EXPECT_EQ(WideToUtf8(L"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide("a\xFFz"), L"a\uFFFDz") << "a byte that is no UTF-8";
    std::wstring noCharacter = {L'a', static_cast<wchar_t>(0xD800), L'z'}; // an unpaired surrogate
    EXPECT_EQ(WideToUtf8(noCharacter), "a\xEF\xBF\xBDz");
    if (sizeof(wchar_t) == 4)
    {
        noCharacter[1] = static_cast<wchar_t>(0x110000); // beyond Unicode
        EXPECT_EQ(WideToUtf8(noCharacter), "a\xEF\xBF\xBDz");
    }
}

// wcstombs_s of the POSIX layer narrows into Windows-1252 under any locale.
TEST(CodePage, CRuntimeNarrowsIntoWindows1252)
{
    VELCORE_POSIX_ONLY("Windows' own wcstombs_s narrows by its C runtime's locale, not by the ANSI code page");
    char out[16];
    std::size_t written = 0;
    EXPECT_EQ(wcstombs_s(&written, out, sizeof out, L"t\u00F8\u20AC\u017E\u2713\u0141", _TRUNCATE), 0);
    EXPECT_EQ(std::string(out), "t\xF8\x80\x9E??");
    EXPECT_EQ(written, 7u);
    EXPECT_EQ(wcstombs_s(&written, out, 4, L"\u00E9\u00E9\u00E9\u00E9", _TRUNCATE), STRUNCATE);
    EXPECT_EQ(std::string(out), "\xE9\xE9\xE9");
}

// The C runtime's comparisons fold A to Z only, as Windows' does by default.
TEST(CodePage, CRuntimeFoldsOnlyAToZ)
{
    EXPECT_EQ(_stricmp("T\xF8\xF8L.EXE", "t\xF8\xF8l.exe"), 0);
    EXPECT_NE(_stricmp("\xC9", "\xE9"), 0) << "E acute is no letter of A to Z";
    EXPECT_EQ(_strnicmp("ABCx", "abcY", 3), 0);
    EXPECT_EQ(_wcsicmp(L"Tool.EXE", L"tool.exe"), 0);
}

// Our table against the system's own conversion: Windows, and Wine with an
// English locale, have Windows-1252 as their ANSI code page.
TEST(CodePage, AgreesWithTheSystemsAnsiCodePage)
{
#if defined(_WIN32)
    ASSERT_EQ(GetACP(), 1252u) << "the tests need a system locale whose ANSI code page is 1252 (English)";
    for (int byte = 1; byte < 256; ++byte)
    {
        const char c = static_cast<char>(byte);
        wchar_t wide = 0;
        ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, &c, 1, &wide, 1), 1) << byte;
        EXPECT_EQ(static_cast<int>(wide), static_cast<int>(velwin32::Windows1252Character(c))) << byte;
    }
    for (const std::wstring& text : {std::wstring(L"\u20AC \u00FF"), std::wstring(L"Pr\u00FCfung \u2713")})
    {
        char narrow[32] = {0};
        ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr), 0);
        EXPECT_EQ(std::string(narrow), velwin32::WideToWindows1252(text));
    }
#else
    GTEST_SKIP() << "Windows only: the POSIX layer has no conversion of its own beside this table";
#endif
}

} // namespace
