// SPDX-License-Identifier: BSL-1.0
#include <velcore/Helpers.h>
#include <velcore/StringConvert.h>
#include <velcore/ToWideString.h>

#include "support/CapturingChannel.h"
#include "support/PosixOnly.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <win32/win32.h>
#endif

#include <clocale>
#include <locale>
#include <string>
#include <vector>

namespace {

// Checks the conversions between narrow, wide and UTF-8 text and the printf-like formatting
// helpers. The conversion test rebuilds the expected log lines with Line and compares them, in
// order, with what the capturing channel received. The ToWideString tests compare a string of all
// nonzero bytes with a table-based expectation, under the classic locale and under a UTF-8 one,
// because the result must not depend on the global locale. GlobalLocale limits each locale change
// to its scope, so that one test does not alter the next.
std::string Line(const std::string& label, int count, const std::string& source, const std::string& output)
{
    return "[StringConvert::TryConvertToUTF8] " + label + " conversion ret[" + std::to_string(count) + "] source[" +
           source + "] o_sDestination[" + output + "]";
}

TEST(StringConvert, TriesTheEncodingsInTurnAndLogsEachTry)
{
    struct Try
    {
        const char* label;
        // The count equals the number of characters the encoding had to replace by '?': 1 for the
        // single accented byte, 6 for the six high bytes. A count of 0 ends the tries.
        int count;
        std::string output;
    };
    struct Case
    {
        std::string source;
        bool result;
        std::vector<Try> tries;
    };
    const std::vector<Case> cases = {
        {"abc", true, {{"ASCIIEncoding", 0, "abc"}}},
        {"", true, {{"ASCIIEncoding", 0, ""}}},
        {"caf\xE9", true, {{"ASCIIEncoding", 1, "caf?"}, {"Windows1252Encoding", 0, "caf\xC3\xA9"}}},
        // The five bytes that Windows-1252 leaves undefined pass there as the
        // control characters of the same value, so later tries are not needed.
        {"x\x81\x8D\x8F\x90\x9D\x98",
         true,
         {{"ASCIIEncoding", 6, "x??????"},
          {"Windows1252Encoding", 0, "x\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xCB\x9C"}}},
    };
    auto log = velcore_test::CapturingChannel::Install();
    for (const Case& c : cases)
    {
        log->Clear();
        std::string output = "stale";
        EXPECT_EQ(StringConvert::TryConvertToUTF8(c.source.c_str(), output), c.result) << c.source;
        std::vector<std::string> expected;
        for (const Try& t : c.tries)
            expected.push_back(Line(t.label, t.count, c.source, t.output));
        EXPECT_EQ(log->TextsFrom(".\\src\\StringConvert"), expected);
        // The caller receives the output of the last try, so the '?' text of a failed ASCII try
        // must not remain.
        EXPECT_EQ(output, c.tries.back().output);
    }

    log->Clear();
    std::string output = "stale";
    // Null differs from an empty string: it returns false, clears the output and logs no try,
    // while "" succeeds with one logged ASCII try.
    EXPECT_FALSE(StringConvert::TryConvertToUTF8(nullptr, output));
    EXPECT_EQ(output, "");
    EXPECT_TRUE(log->Texts().empty());
}

TEST(Helpers, FormatsNarrowAndWideTextsAndCutsThemAt1023Characters)
{
    EXPECT_EQ(Helpers::format("%d-%s", 7, "x"), "7-x");
    // In a wide format, plain %s means a wide string on Windows but a narrow one on Linux; %ls
    // means wide on both.
    EXPECT_EQ(Helpers::Format(L"%d-%ls", 7, L"x"), L"7-x");
    EXPECT_EQ(Helpers::format(nullptr), "");
    for (std::size_t length : {std::size_t(1023), std::size_t(1024), std::size_t(5000)})
    {
        const std::string narrow(length, 'n');
        const std::wstring wide(length, L'w');
        const std::size_t kept = std::min<std::size_t>(length, 1023);
        EXPECT_EQ(Helpers::format("%s", narrow.c_str()), narrow.substr(0, kept)) << length;
        EXPECT_EQ(Helpers::Format(L"%ls", wide.c_str()), wide.substr(0, kept)) << length;
    }
    // The limit applies to the whole result and not to each argument: 1020 letters and the bar
    // make 1021, which leaves room for "bc" out of "bcdef".
    EXPECT_EQ(Helpers::format("%s|%s", std::string(1020, 'a').c_str(), "bcdef"), std::string(1020, 'a') + "|bc");
}

// The characters of the bytes 0x80 to 0x9F in Windows-1252; the five it
// leaves undefined keep their value.
const wchar_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Every byte from 1 to 255, and what ToWideString gives for it: its
// Windows-1252 character.
std::string EveryByte()
{
    std::string every;
    for (int byte = 1; byte < 256; ++byte)
        every += static_cast<char>(byte);
    return every;
}

std::wstring EveryByteWidened()
{
    std::wstring expected;
    // Only 0x80 to 0x9F go through the table, with 0x80 at index 0. Other bytes keep their value,
    // so 0xE9 becomes U+00E9.
    for (int byte = 1; byte < 256; ++byte)
        expected += byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : static_cast<wchar_t>(byte);
    return expected;
}

// Sets the global locale for the scope and puts the previous one back.
class GlobalLocale
{
public:
    // std::locale::global returns the locale it replaces, so one call both installs the new one
    // and saves the old one.
    explicit GlobalLocale(const std::locale& locale) : m_previous(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(m_previous); }
    // A copy would restore the saved locale a second time, at the end of its own life.
    GlobalLocale(const GlobalLocale&) = delete;
    GlobalLocale& operator=(const GlobalLocale&) = delete;

private:
    const std::locale m_previous;
};

TEST(ToWideString, GivesOneWideCharacterAByteInTheAnsiCodePage)
{
    EXPECT_EQ(ToWideString("A"), L"A");
    EXPECT_EQ(ToWideString(""), L"");
    const std::string every = EveryByte();
    std::wstring expected = EveryByteWidened();
#if defined(_WIN32)
    // The C runtime's classic locale widens through the ANSI code page:
    // 0x80 gives the euro sign there, not U+0080.
    expected.assign(every.size(), L'\0');
    // The explicit length means no terminator is converted, so the returned count must equal the
    // number of bytes. A smaller count would mean that the code page joined bytes into one
    // character.
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, every.data(), static_cast<int>(every.size()), &expected[0],
                                  static_cast<int>(expected.size())),
              static_cast<int>(every.size()));
    // The string starts at byte 1, so byte 0x80 sits at index 0x7F.
    EXPECT_EQ(expected[0x80 - 1], L'\u20ac') << "the ANSI code page is Windows-1252";
#endif
    GlobalLocale classic(std::locale::classic());
    EXPECT_EQ(ToWideString(every), expected) << "classic locale";
}

TEST(ToWideString, UnderAUtf8LocaleDecodesNoMultiByteSequence)
{
    VELCORE_POSIX_ONLY("mingw-w64's C++ runtime knows the classic locale only");
    // A default-constructed locale copies the current global one; it only holds the place until
    // the named locale is loaded, which throws if it is missing.
    std::locale utf8;
    try
    {
        utf8 = std::locale("C.UTF-8");
    }
    catch (const std::runtime_error&)
    {
        FAIL() << "the C.UTF-8 locale is missing";
    }
    GlobalLocale scope(utf8);
    // Neither 0xFC nor 0x80 forms valid UTF-8 here, so a decoder that followed the locale would
    // fail on this text.
    EXPECT_EQ(ToWideString("M\xFCller \x80"), L"M\u00FCller \u20AC");
    EXPECT_EQ(ToWideString("caf\xC3\xA9"), L"caf\u00C3\u00A9") << "UTF-8 bytes: one character each";
    EXPECT_EQ(ToWideString(EveryByte()), EveryByteWidened());
}

} // namespace
