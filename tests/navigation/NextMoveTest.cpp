// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_NextMove.h>

#include <gtest/gtest.h>

namespace {

// Checks the fields one by one through their getters. A field added to the class needs a line here
// and a value in FullyFilled, or the clear test will not notice it.
void ExpectDefault(const C_NextMove& move)
{
    EXPECT_EQ(move.GetNextMove(), 0);
    EXPECT_EQ(move.GetDestColumn(), 0);
    EXPECT_EQ(move.GetDestLine(), 0);
    EXPECT_EQ(move.GetFileName(), "");
    EXPECT_EQ(move.GetVirtualRepository(), "");
    EXPECT_EQ(move.GetHistoryItem(), "");
    EXPECT_FALSE(move.IsCritical());
}

C_NextMove FullyFilled()
{
    C_NextMove move;
    // The number just has to differ from the default 0.
    move.SetNextMove(static_cast<E_TAGCELL_NEXTMOVE>(11));
    move.SetDestColumn(4);
    move.SetDestLine(9);
    // One call fills two fields, the file name and the virtual repository.
    move.SetFileName("chart.xml", "MY_FLOWCHARTS");
    move.SetHistoryItem("HistoryItem_3");
    move.SetCriticality(true);
    return move;
}

TEST(NextMove, ClearGivesTheStateOfANewObject)
{
    C_NextMove move = FullyFilled();
    move.clear();
    ExpectDefault(move);
}

TEST(NextMove, CopyAndSelfAssignmentKeepEveryField)
{
    C_NextMove move = FullyFilled();
    C_NextMove copy(move);
    // Going through a reference makes source and target the same object without writing a plain
    // self-assignment, which compilers may warn about.
    C_NextMove& alias = copy;
    copy = alias;
    EXPECT_EQ(copy.GetNextMove(), 11);
    EXPECT_EQ(copy.GetDestColumn(), 4);
    EXPECT_EQ(copy.GetDestLine(), 9);
    EXPECT_EQ(copy.GetFileName(), "chart.xml");
    EXPECT_EQ(copy.GetVirtualRepository(), "MY_FLOWCHARTS");
    EXPECT_EQ(copy.GetHistoryItem(), "HistoryItem_3");
    EXPECT_TRUE(copy.IsCritical());
}

} // namespace
