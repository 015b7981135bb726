// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_EditBoxData.h>

#include <VelCtxt/BufferRendering.h>
#include <VelCtxt/C_VarModel.h>

#include <gtest/gtest.h>

namespace {

// Checks the defaults of an edit box and how it turns its linked variable into text. A box holds a
// plain pointer to the variable, and LinkedVar2Str() chooses the rendering by the variable's kind.
// Where there is nothing to render, the caller's string keeps its old content, which is why the
// tests fill it beforehand.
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

// The copy points to the same variable rather than to a clone. The variable lives on the stack and
// is declared first, so it outlives both boxes.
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
    // The context library renders the bytes as a dump with spaces, a tab in
    // the middle of each line and CR LF after it: "0A 1B\r\n" for two bytes.
    // Every blank goes wherever it stands; the pairs stay in order.
    struct Case
    {
        // The bytes are given with an explicit length, because the second case starts with a zero
        // byte, where a plain C string would end. Its 17 bytes become 34 hex digits.
        std::string bytes;
        std::string expected;
    } cases[] = {
        {std::string("\x0A\x1B", 2), "0A1B"},
        {std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\xFF", 17),
         "000102030405060708090A0B0C0D0E0FFF"},
        {std::string(), ""},
    };
    for (const Case& c : cases)
    {
        C_VarModel variable(2);
        variable.Buffer().SetBytes(c.bytes);
        std::string rendered;
        // Rendered separately just for the failure message, to show the blanks before they are
        // removed.
        Buffer2Str(rendered, variable.GetBufferModel());
        C_EditBoxData box;
        box.SetLinkedVar(&variable);
        std::string text = "old";
        box.LinkedVar2Str(text);
        EXPECT_EQ(text, c.expected) << "rendered as \"" << rendered << "\"";
    }
}

TEST(EditBoxData, RendersEachKind)
{
    C_VarModel number(1);
    number.SetValue(2.5);
    C_VarModel textBuffer(3);
    textBuffer.TextBuffer().SetText("Hello world");
    // Position 6 is the "w" of "world"; the whole text is still expected, not the part from there
    // on.
    textBuffer.TextBuffer().SetPosition(6);
    // Kind 4 has no rendering, so the string must come back as it was.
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
