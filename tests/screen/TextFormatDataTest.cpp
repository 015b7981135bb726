// SPDX-License-Identifier: BSL-1.0
#include "support/PosixOnly.h"
#include <velcore/C_TextFormatData.h>

#include "support/watch/AllocationWatch.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using velcore_test::DeletionWatch;

// Checks a text format that has four flags and five optional parts, each part absent, and its
// getter null, until set. The format owns these parts, so the tests compare addresses to tell
// reuse, cloning and transfer apart. The last test also counts deletions to show that each part is
// freed once.
TEST(TextFormatData, NewFormatHasNoAttributes)
{
    C_TextFormatData format;
    EXPECT_FALSE(format.IsBold() || format.IsItalic() || format.IsUnderlined() || format.IsStrikethrough());
    EXPECT_EQ(format.GetTextFontData(), nullptr);
    EXPECT_EQ(format.GetTextSizeData(), nullptr);
    EXPECT_EQ(format.GetTextColorData(), nullptr);
    EXPECT_EQ(format.GetTextJustificationData(), nullptr);
    EXPECT_EQ(format.GetTextCaseData(), nullptr);
}

// A setter creates its part on the first call and changes it in place afterwards. A pointer taken
// after the first call therefore stays valid and shows the new values: blue goes from 128 to 3
// through the same pointer.
TEST(TextFormatData, SettersCreateOnceThenChangeTheSameObject)
{
    C_TextFormatData format;
    format.SetTextColor(255, 0, 128);
    const C_TextColorData* color = format.GetTextColorData();
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->GetRedValue(), 255);
    EXPECT_EQ(color->GetGreenValue(), 0);
    EXPECT_EQ(color->GetBlueValue(), 128);

    format.SetTextColor(1, 2, 3);
    EXPECT_EQ(format.GetTextColorData(), color);
    EXPECT_EQ(color->GetBlueValue(), 3);

    format.SetTextFont("Arial");
    format.SetTextSize("12");
    format.SetTextJustification("CENTER");
    format.setTextCase("UPPER");
    EXPECT_EQ(format.GetTextFontData()->GetFontName(), "Arial");
    EXPECT_EQ(format.GetTextSizeData()->GetSize(), "12");
    EXPECT_EQ(format.GetTextJustificationData()->GetJustification(), "CENTER");
    EXPECT_EQ(format.GetTextCaseData()->GetTextCase(), "UPPER");
}

TEST(TextFormatData, CopyIsDeep)
{
    // The flags come in the order bold, italic, underlined, strikethrough, so this one is bold and
    // underlined.
    C_TextFormatData source(true, false, true, false);
    source.SetTextFont("Courier");
    C_TextFormatData copy(source);
    ASSERT_NE(copy.GetTextFontData(), nullptr);
    EXPECT_NE(copy.GetTextFontData(), source.GetTextFontData());
    // A part missing in the source stays missing in the copy; no default one is made.
    EXPECT_EQ(copy.GetTextSizeData(), nullptr);
    EXPECT_TRUE(copy.IsBold());
    EXPECT_TRUE(copy.IsUnderlined());

    copy.SetTextFont("Times");
    EXPECT_EQ(source.GetTextFontData()->GetFontName(), "Courier");
}

TEST(TextFormatData, AssignmentReplacesAndSelfAssignmentKeeps)
{
    C_TextFormatData target;
    target.SetTextFont("Courier");
    target.SetTextColor(9, 9, 9);
    const C_TextFontData* font = target.GetTextFontData();
    C_TextFormatData& alias = target;
    // Self-assignment must not free the parts before copying them; the unchanged font address
    // shows they were kept.
    target = alias;
    EXPECT_EQ(target.GetTextFontData(), font);

    C_TextFormatData plain(false, true);
    // The source has neither font nor color, so the target must lose both rather than keep its old
    // ones.
    target = plain;
    EXPECT_EQ(target.GetTextFontData(), nullptr);
    EXPECT_EQ(target.GetTextColorData(), nullptr);
    EXPECT_TRUE(target.IsItalic());
}

TEST(TextFormatData, SwapExchangesOwnership)
{
    // Declared outside the block because the addresses and the watch are needed after both formats
    // are destroyed.
    const C_TextSizeData* size = nullptr;
    const C_TextJustificationData* justification = nullptr;
    std::unique_ptr<DeletionWatch> watch;
    {
        C_TextFormatData a(true);
        a.SetTextSize("10");
        C_TextFormatData b(false, false, false, true);
        b.SetTextJustification("LEFT");
        size = a.GetTextSizeData();
        justification = b.GetTextJustificationData();
        // The watch needs the addresses, so it is made once both parts exist, and before the swap
        // so that it covers it.
        watch.reset(new DeletionWatch({size, justification}));

        // The parts change owner without moving in memory: the size goes from a to b, the
        // justification from b to a, and the flags go along.
        a.Swap(b);
        EXPECT_EQ(a.GetTextJustificationData(), justification);
        EXPECT_EQ(a.GetTextSizeData(), nullptr);
        EXPECT_EQ(b.GetTextSizeData(), size);
        EXPECT_EQ(b.GetTextJustificationData(), nullptr);
        EXPECT_TRUE(a.IsStrikethrough());
        EXPECT_FALSE(a.IsBold());
        EXPECT_TRUE(b.IsBold());
        EXPECT_EQ(watch->Deletions(size) + watch->Deletions(justification), 0) << "a swap frees nothing";
    }
    // The counts below depend on seeing the library's deletions, unlike the address and flag
    // checks above.
    VELCORE_POSIX_ONLY("the deletion watch: a Windows DLL keeps its own operator delete, this program's replacement "
                       "never sees the library's deletions");
    // A count of zero would mean a leak, two a double deletion.
    EXPECT_EQ(watch->Deletions(size), 1);
    EXPECT_EQ(watch->Deletions(justification), 1);
}

} // namespace
