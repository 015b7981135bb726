// SPDX-License-Identifier: BSL-1.0
#include "SgmlText.h"

#include "support/CapturingChannel.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using velcore_test::SgmlText;
using namespace std::string_literals;

// Checks how SgmlString finds, extracts and compares text inside a slice that points into a buffer
// without a terminator. Most tests run a table: each case copies its text into an SgmlText, takes
// a slice over it, calls one method and compares the returned status, 0 for success and 8 for
// failure, and then the output. Outputs start from a marker such as 99 or "unchanged", so a call
// that left them alone can be told from one that wrote zero or nothing. The numeric tests also fix
// how RetrInt, RetrLong and RetrFloat differ on failure.
TEST(SgmlString, SeekSubstringFindsOnlyMatchesFollowedByMoreText)
{
    struct Case
    {
        std::string slice;
        const char* sought;
        int status;
        long offset; // of the position from the slice start
    };
    for (const Case& c : {
             // A match that ends exactly at the slice's end does not count: "ab" in "ab" gives 8,
             // while "abc" has one byte left after the match and gives 0. After such a failure the
             // position is the slice start, as "xxab" shows with offset 0. A zero byte ends the
             // search early.
             Case{"ab", "ab", 8, 0},
             Case{"abc", "ab", 0, 0},
             Case{"xabc", "ab", 0, 1},
             Case{"xxab", "ab", 8, 0},
             Case{"xxabx", "ab", 0, 2},
             Case{"abab", "ab", 0, 0},
             Case{"a", "abc", 8, 0},
             Case{"abc", "", 0, 0},
             Case{"", "", 0, 0},
             Case{"abc", nullptr, 8, 0},
             Case{"x\0abc"s, "ab", 8, 0},
         })
    {
        SgmlText text(c.slice);
        const SgmlString slice = text.Slice();
        const char* position = nullptr;
        EXPECT_EQ(slice.SeekSubstring(c.sought, position), c.status) << c.slice << " / " << (c.sought ? c.sought : "null");
        // For a null search text the test fixes only the status and makes no claim about the
        // position.
        if (c.sought)
        {
            EXPECT_EQ(position - text.Begin(), c.offset) << c.slice;
        }
    }
}

TEST(SgmlString, StartAtCharAdvancesToEitherCharacterAndStaysAdvanced)
{
    struct Case
    {
        std::string slice;
        int status;
        std::string rest;
    };
    for (const Case& c : {
             // The start moves even when neither character is found: "abc" ends up empty, and
             // "ab\0>" stops at the zero byte, so the '>' behind it is not reached. A caller that
             // needs the old start after status 8 must keep a copy.
             Case{"abc>d", 0, ">d"},
             Case{"ab<c>", 0, "<c>"},
             Case{">", 0, ">"},
             Case{"abc", 8, ""},
             Case{"", 8, ""},
             Case{"ab\0>"s, 8, "\0>"s},
         })
    {
        SgmlText text(c.slice);
        SgmlString slice = text.Slice();
        EXPECT_EQ(slice.StartAtChar('>', '<'), c.status) << c.slice;
        EXPECT_EQ(std::string(slice.GetStart(), slice.GetLength()), c.rest) << c.slice;
        EXPECT_EQ(slice.GetStart() + slice.GetLength(), text.Begin() + text.Length());
    }
}

// Double quotes are written here as they stand in the document.
TEST(SgmlString, RetrStringExtractsNamedValues)
{
    const std::string tag = "a=1 b= \"x y\" c=z w>";
    struct Case
    {
        std::string slice;
        const char* name;
        int status;
        std::string value;
    };
    for (const Case& c : {
             // An unquoted value runs on through spaces and quotes up to the '>', so "a" yields
             // all the rest of the tag and not just 1. A quoted value ends at its closing quote,
             // which gives "b" the text x y. An empty name returns the whole slice.
             Case{tag, "a", 0, "1 b= \"x y\" c=z w"},
             Case{tag, "b", 0, "x y"},
             Case{tag, "c", 0, "z w"},
             Case{tag, "", 0, tag},
             Case{tag, "d", 8, ""},
             Case{tag, nullptr, 8, ""},
             Case{"n=\"x>", "n", 0, "x>"},
             Case{"n=\"\" m=1", "n", 0, ""},
             Case{"n=\"abc", "n", 0, "abc"},
             Case{"n=\"", "n", 0, ""},
             Case{"n=\"ab\rcd\"", "n", 0, "ab\r"},
             Case{"n=abc   >", "n", 0, "abc"},
             Case{"n=ab\ncd", "n", 0, "ab"},
             Case{"n=ab\"", "n", 0, "ab"},
             Case{"n=>", "n", 8, ""},
             Case{"n= >", "n", 8, ""},
             Case{"n=", "n", 8, ""},
             Case{"n=   ", "n", 8, ""},
             Case{"n x=1", "n", 8, ""},
             Case{"nx=1", "n", 8, ""},
             Case{"x n", "n", 8, ""},
             Case{"a\0b=1"s, "b", 8, ""},
             Case{"n=a\0b>"s, "n", 0, "a"},
         })
    {
        SgmlText text(c.slice);
        std::string value = "unchanged";
        EXPECT_EQ(text.Slice().RetrString(c.name, value), c.status) << c.slice << " / " << (c.name ? c.name : "null");
        EXPECT_EQ(value, c.status == 0 ? c.value : "unchanged") << c.slice;
    }
}

TEST(SgmlString, RetrIntAcceptsAtoiResultsThatAreNotZeroOrStartWithZero)
{
    const std::string alert = "SgmlString::RetrInt: unable to retrieve int!!!";
    const std::string message = "ERROR: SgmlString::RetrInt: unable to retrieve int!!!\n";
    struct Case
    {
        std::string slice;
        int status;
        int value;
        bool logged;
    };
    auto log = velcore_test::CapturingChannel::Install();
    for (const Case& c : {
             // A zero result is accepted only if the value's first character is '0', so "0x"
             // passes while "abc" and " 0" fail. Those failures store 0 and log; a missing name or
             // value returns 8 earlier, with 99 untouched and no message.
             Case{"n=0", 0, 0, false},
             Case{"n=0x", 0, 0, false},
             Case{"n=12abc", 0, 12, false},
             Case{"n=-7>", 0, -7, false},
             Case{"n=abc", 8, 0, true},
             Case{"n=\" 0\"", 8, 0, true},
             Case{"n=\"\"", 8, 0, true},
             Case{"m=1 x", 8, 99, false},
             Case{"n=>", 8, 99, false},
         })
    {
        // One channel serves the whole table, so it is emptied here to keep one case's messages
        // out of the next.
        log->Clear();
        int value = 99;
        EXPECT_EQ(SgmlText(c.slice).Slice().RetrInt("n", value), c.status) << c.slice;
        EXPECT_EQ(value, c.value) << c.slice;
        const std::vector<std::string> none;
        EXPECT_EQ(log->TextsFrom("C_Trace_Alert"), c.logged ? std::vector<std::string>{alert} : none) << c.slice;
        EXPECT_EQ(log->TextsFrom(""), c.logged ? std::vector<std::string>{message} : none) << c.slice;
    }
}

TEST(SgmlString, RetrLongParsesLikeRetrIntWithoutMessages)
{
    struct Case
    {
        std::string slice;
        int status;
        long value;
    };
    // long is 64 bits on Linux and 32 on Windows; beyond its range the value
    // saturates on both.
    const long big = sizeof(long) == 8 ? static_cast<long>(1234567890123LL) : std::numeric_limits<long>::max();
    auto log = velcore_test::CapturingChannel::Install();
    for (const Case& c : {
             // Out-of-range numbers still return status 0, so a caller can't tell a saturated
             // value from a real maximum by the status.
             Case{"n=1234567890123", 0, big},
             Case{"n=2147483648", 0, sizeof(long) == 8 ? static_cast<long>(2147483648LL) : std::numeric_limits<long>::max()},
             Case{"n=99999999999999999999", 0, std::numeric_limits<long>::max()},
             Case{"n=-99999999999999999999", 0, std::numeric_limits<long>::min()},
             Case{"n=0", 0, 0},
             Case{"n=-5x", 0, -5},
             Case{"n=abc", 8, 0},
             Case{"m=1 x", 8, 99},
         })
    {
        long value = 99;
        EXPECT_EQ(SgmlText(c.slice).Slice().RetrLong("n", value), c.status) << c.slice;
        EXPECT_EQ(value, c.value) << c.slice;
    }
    // The log is not cleared between cases, so this one check covers the table, including "n=abc",
    // for which RetrInt would log.
    EXPECT_TRUE(log->Texts().empty());
}

TEST(SgmlString, RetrFloatReadsDecimalCommasAndFallsBackToTheLeadingNumber)
{
    struct Case
    {
        std::string slice;
        int status;
        double value;
    };
    for (const Case& c : {
             // Failures leave the 99.0 in place, where RetrInt and RetrLong store 0 for "abc". The
             // leading number rescues "12abc" as 12 but not "0abc", and 1e999 fails because it
             // exceeds a double. An empty quoted value counts as 0.0 here, though RetrInt rejects
             // it.
             Case{"n=1,5", 0, 1.5},
             Case{"n=2.5e3", 0, 2500.0},
             Case{"n=-0.25", 0, -0.25},
             Case{"n=0", 0, 0.0},
             Case{"n=12abc", 0, 12.0},
             Case{"n=\"\"", 0, 0.0},
             Case{"n=abc", 8, 99.0},
             Case{"n=0abc", 8, 99.0},
             Case{"n=1e999", 8, 99.0},
             Case{"m=1 x", 8, 99.0},
         })
    {
        double value = 99.0;
        EXPECT_EQ(SgmlText(c.slice).Slice().RetrFloat("n", value), c.status) << c.slice;
        EXPECT_DOUBLE_EQ(value, c.value) << c.slice;
    }
}

TEST(SgmlString, ComparisonAndMovingTheEnds)
{
    SgmlText text("0123456789");
    SgmlString slice(text.Begin() + 2, 5);
    EXPECT_TRUE(slice == "23456");
    for (const char* other : {"2345", "234567", "", "23457"})
        EXPECT_FALSE(slice == other) << other;
    EXPECT_FALSE(slice == nullptr);
    EXPECT_TRUE(SgmlString() == "");

    slice.SetStart(text.Begin() + 4);
    EXPECT_TRUE(slice == "456");
    // The start may also move back before where the slice began; the length grows from 3 to 6
    // because the end stays at offset 7.
    slice.SetStart(text.Begin() + 1);
    EXPECT_TRUE(slice == "123456") << "the end stays where it was";
    // The end is exclusive: offset 9 makes '8' the last character.
    slice.SetEnd(text.Begin() + 9);
    EXPECT_TRUE(slice == "12345678");

    SgmlString copy(slice);
    SgmlString assigned;
    assigned = copy;
    std::string whole;
    EXPECT_EQ(assigned.RetrBString(whole), 0);
    EXPECT_EQ(whole, "12345678");
}

TEST(SgmlString, AnEmptyOrUnsetSliceRetrievesNothingAndReadsNothing)
{
    const SgmlString unset;
    // A negative length must act as empty even though the pointer leads to readable text.
    const SgmlString negative("abc", -4);
    for (const SgmlString* slice : {&unset, &negative})
    {
        std::string value = "x";
        EXPECT_EQ(slice->RetrBString(value), 0);
        EXPECT_EQ(value, "");
        EXPECT_EQ(slice->RetrString("a", value), 8);
        int number = 0;
        EXPECT_EQ(slice->RetrInt("a", number), 8);
        const char* position = nullptr;
        EXPECT_EQ(slice->SeekSubstring("a", position), 8);
        // StartAtChar moves the start, so it needs a copy that is not const.
        SgmlString moving(*slice);
        EXPECT_EQ(moving.StartAtChar('a', 'b'), 8);
    }
}

} // namespace
