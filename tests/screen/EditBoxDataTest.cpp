#include <velcore/C_EditBoxData.h>

#include <VelCtxt/C_VarModel.h>

#include <gtest/gtest.h>

namespace {

TEST(EditBoxData, NewBoxHasNoLimitNoFlagsNoVariable)
{
    C_EditBoxData box;
    EXPECT_EQ(box.GetMaxLength(), -1);
    EXPECT_FALSE(box.IsReadOnly());
    EXPECT_FALSE(box.IsPassword());
    EXPECT_FALSE(box.IsMandatory());
    EXPECT_EQ(box.GetLinkedVar(), nullptr);

    std::string text = "unchanged";
    box.LinkedVar2Str(text);
    EXPECT_EQ(text, "unchanged");
}

TEST(EditBoxData, CopiesShareTheVariable)
{
    C_VarModel variable(1);
    C_EditBoxData box;
    box.SetLinkedVar(&variable);
    box.SetMaxLength(12);
    box.SetPassword(true);
    C_EditBoxData copy(box);
    EXPECT_EQ(copy.GetLinkedVar(), &variable);
    EXPECT_EQ(copy.GetMaxLength(), 12);
    EXPECT_TRUE(copy.IsPassword());
}

TEST(EditBoxData, ByteBufferLosesEveryBlank)
{
    C_VarModel variable(2);
    // Rendered as "0A 1B 0D 0A 20 09 FF": the blanks between the pairs go,
    // the characters of the pairs stay in order.
    variable.Buffer().SetBytes(std::string("\x0A\x1B\x0D\x0A\x20\x09\xFF", 7));
    C_EditBoxData box;
    box.SetLinkedVar(&variable);
    std::string text = "old";
    box.LinkedVar2Str(text);
    EXPECT_EQ(text, "0A1B0D0A2009FF");
}

TEST(EditBoxData, RendersEachKind)
{
    C_VarModel number(1);
    number.SetValue(2.5);
    C_VarModel textBuffer(3);
    textBuffer.TextBuffer().SetText("Hello world");
    textBuffer.TextBuffer().SetPosition(6);
    C_VarModel other(4);

    struct Case
    {
        C_VarModel* variable;
        const char* expected;
    } cases[] = {{&number, "2.5"}, {&textBuffer, "Hello world"}, {&other, "as before"}};
    for (const auto& c : cases)
    {
        C_EditBoxData box;
        box.SetLinkedVar(c.variable);
        std::string text = "as before";
        box.LinkedVar2Str(text);
        EXPECT_EQ(text, c.expected) << "kind " << c.variable->GetKind();
    }
}

} // namespace
