// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_LabelContentData.h>

#include <gtest/gtest.h>

namespace {

// Checks a label made of a request, an image name and an optional text format. The label owns a
// private copy of the format, so copying, assigning and replacing are judged by the addresses and
// attributes of that copy. The format has no part in whether a label counts as empty.
TEST(LabelContentData, TwoStringConstructorTakesTheRequestFirst)
{
    C_LabelContentData label("R", "I");
    EXPECT_EQ(label.GetThesauRequest(), "R");
    EXPECT_EQ(label.GetImageName(), "I");
    EXPECT_EQ(label.GetTextFormatData(), nullptr);
}

TEST(LabelContentData, EmptyAndClearIgnoreTheFormat)
{
    C_LabelContentData label;
    label.SetTextFormatData(C_TextFormatData(true));
    EXPECT_TRUE(label.empty());
    label.SetImageName("x");
    EXPECT_FALSE(label.empty());
    label.SetImageName("");
    label.SetThesauRequest("y");
    EXPECT_FALSE(label.empty());

    // Clearing drops the request and the image name but leaves the format, still bold, in place.
    EXPECT_TRUE(label.clear());
    EXPECT_TRUE(label.empty());
    ASSERT_NE(label.GetTextFormatData(), nullptr);
    EXPECT_TRUE(label.GetTextFormatData()->IsBold());
}

TEST(LabelContentData, CopiesOwnTheirFormat)
{
    C_LabelContentData source("R", "I");
    C_TextFormatData format;
    format.SetTextFont("Arial");
    source.SetTextFormatData(format);

    C_LabelContentData copy(source);
    ASSERT_NE(copy.GetTextFormatData(), nullptr);
    EXPECT_NE(copy.GetTextFormatData(), source.GetTextFormatData());
    EXPECT_EQ(copy.GetTextFormatData()->GetTextFontData()->GetFontName(), "Arial");

    C_LabelContentData withoutFormat("A", "B");
    // Assigning from a label without a format must also remove the one the target had.
    copy = withoutFormat;
    EXPECT_EQ(copy.GetTextFormatData(), nullptr);
    EXPECT_EQ(copy.GetThesauRequest(), "A");

    // Assigning through the alias is a self-assignment; the format must stay at the same address,
    // so pointers obtained earlier remain valid.
    C_LabelContentData& alias = source;
    const C_TextFormatData* kept = source.GetTextFormatData();
    source = alias;
    EXPECT_EQ(source.GetTextFormatData(), kept);

    copy = source;
    ASSERT_NE(copy.GetTextFormatData(), nullptr);
    EXPECT_NE(copy.GetTextFormatData(), kept);
}

TEST(LabelContentData, SetTextFormatReplacesTheCopy)
{
    C_LabelContentData label;
    label.SetTextFormatData(C_TextFormatData(true));
    // The second format replaces the first as a whole: bold is gone, not merged with italic.
    label.SetTextFormatData(C_TextFormatData(false, true));
    EXPECT_FALSE(label.GetTextFormatData()->IsBold());
    EXPECT_TRUE(label.GetTextFormatData()->IsItalic());
}

} // namespace
