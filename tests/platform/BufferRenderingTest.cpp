// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/BufferRendering.h>
#include <VelCtxt/C_TextBufferModel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

TEST(BufferRendering, BytesAsAHexDumpOfTheSelection)
{
    // The length is given because the first byte is zero and would end a plain C string.
    C_BufferModel buffer(std::string("\x00\x0A\xFF\x7F", 4));
    // The old text must vanish: Buffer2Str replaces its output, whereas AddToString below appends.
    std::string out = "old";
    Buffer2Str(out, buffer);
    EXPECT_EQ(out, "00 0A FF 7F\r\n");

    buffer.SetPosition(1);
    buffer.SetLongueur(2);
    Buffer2Str(out, buffer);
    EXPECT_EQ(out, "0A FF\r\n");

    // 17 bytes show the layout: a tab after eight bytes, a line end after sixteen, and the last
    // byte on a line of its own.
    C_BufferModel line(std::string(17, '\x11'));
    Buffer2Str(out, line);
    EXPECT_EQ(out, "11 11 11 11 11 11 11 11\t11 11 11 11 11 11 11 11\r\n11\r\n");

    // Position 9 lies beyond the four bytes, so the result is empty, without even a line end.
    buffer.SetPosition(9);
    Buffer2Str(out, buffer);
    EXPECT_EQ(out, "");

    // Position -1 with length 0 selects the whole buffer.
    buffer.SetPosition(-1);
    buffer.SetLongueur(0);
    std::string appended = ">";
    buffer.AddToString(appended);
    EXPECT_EQ(appended, std::string(">\x00\x0A\xFF\x7F", 5));
}

TEST(BufferRendering, TextBufferWholeOrSelected)
{
    C_TextBufferModel buffer("Hello world");
    // Five characters follow position 6, so the length of 100 is cut to "world". Passing true
    // ignores this selection.
    buffer.SetPosition(6);
    buffer.SetLongueur(100);
    std::string out;
    TextBuffer2Str(out, buffer, false);
    EXPECT_EQ(out, "world");
    TextBuffer2Str(out, buffer, true);
    EXPECT_EQ(out, "Hello world");
}

TEST(BufferRendering, NumbersInTheShortestFormThatReadsBack)
{
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {{0.0, "0"}, {2.5, "2.5"}, {0.1, "0.1"}, {2500.0, "2500"}, {-1.25, "-1.25"}, {1e-7, "1e-07"},
                 {1.0 / 3.0, "0.3333333333333333"}};
    for (const auto& c : cases)
    {
        std::string out;
        Float2Str(out, c.value);
        EXPECT_EQ(out, c.text);
    }
    // For these values the exact text is left open; reading it back must give the identical
    // double.
    for (double value : {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), 123456.789})
    {
        std::string out;
        Float2Str(out, value);
        EXPECT_EQ(std::strtod(out.c_str(), nullptr), value) << out;
    }
    std::string out;
    Float2Str(out, std::nan(""));
    EXPECT_EQ(out, "nan");
    Float2Str(out, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(out, "-inf");
}

} // namespace
