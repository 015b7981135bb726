// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_JumpToItem.h>

#include <gtest/gtest.h>

namespace {

// Expects 11 and an uncritical move in each call, so it suits the moves that the item constructors
// make. A plain C_NextMove reports 0 instead.
void ExpectMove(const C_NextMove& move, int column, int line, const std::string& fileName,
                const std::string& repository, const std::string& historyItem)
{
    EXPECT_EQ(move.GetNextMove(), 11);
    EXPECT_EQ(move.GetDestColumn(), column);
    EXPECT_EQ(move.GetDestLine(), line);
    EXPECT_EQ(move.GetFileName(), fileName);
    EXPECT_EQ(move.GetVirtualRepository(), repository);
    EXPECT_EQ(move.GetHistoryItem(), historyItem);
    EXPECT_FALSE(move.IsCritical());
}

// Checks the item's own values apart from its move. The two can disagree: the flowchart file name
// here may be set while the file name in the move is empty, and assignment copies the one but not
// the other.
void ExpectValues(const C_JumpToItem& item, int index, const std::string& label, const std::string& id,
                  const std::string& flowchartFileName, bool filterFlag)
{
    EXPECT_EQ(item.getSourceHistoryIndex(), index);
    EXPECT_EQ(item.getItemLabel(), label);
    EXPECT_EQ(item.getId(), id);
    EXPECT_EQ(item.getFlowchartFileName(), flowchartFileName);
    EXPECT_EQ(item.getFilterFlag(), filterFlag);
}

TEST(JumpToItem, DefaultItemIsEmptyWithAJumpToMove)
{
    // The index is -1, yet the history item stays empty. Passing -1 to a constructor gives
    // HistoryItem_-1 instead.
    C_JumpToItem item;
    ExpectValues(item, -1, "", "", "", false);
    ExpectMove(item.getNextMove(), 0, 0, "", "", "");
}

TEST(JumpToItem, InFlowchartConstructorSetsColumnLineAndHistoryItem)
{
    // The numbers 2 and 7 become column and line. The file name chart.xml stays with the item and
    // does not reach the move, whose file name and repository are empty.
    C_JumpToItem item(5, "Label", 2, 7, "id-5", "chart.xml", true);
    ExpectValues(item, 5, "Label", "id-5", "chart.xml", true);
    ExpectMove(item.getNextMove(), 2, 7, "", "", "HistoryItem_5");
}

TEST(JumpToItem, OtherFlowchartConstructorTakesTheFileNameBeforeTheId)
{
    // File name and id are both strings, so swapping them would still compile; the differing
    // values catch it. Here the file name goes into the item and the move, the repository is set
    // as well, and column and line stay 0.
    C_JumpToItem item(3, "Label", "other.xml", "id-3", true);
    ExpectValues(item, 3, "Label", "id-3", "other.xml", true);
    ExpectMove(item.getNextMove(), 0, 0, "other.xml", "MY_FLOWCHARTS", "HistoryItem_3");
}

TEST(JumpToItem, HistoryItemNameIsTheIndexInPlainDecimal)
{
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, and its
    // negation would have a wider type that braces refuse to narrow.
    const struct
    {
        int index;
        const char* name;
    } cases[] = {{0, "HistoryItem_0"}, {-1, "HistoryItem_-1"}, {42, "HistoryItem_42"},
                 {-2147483647 - 1, "HistoryItem_-2147483648"}, {2147483647, "HistoryItem_2147483647"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        // The temporary item lives until the end of the full expression, so the move it returns by
        // reference can still be read. Both constructors must form the same name.
        EXPECT_EQ(C_JumpToItem(c.index, "", 0, 0, "", "", false).getNextMove().GetHistoryItem(), c.name);
        EXPECT_EQ(C_JumpToItem(c.index, "", "f.xml", "", false).getNextMove().GetHistoryItem(), c.name);
    }
}

TEST(JumpToItem, CopyTakesEverything)
{
    C_JumpToItem source(4, "Label", "other.xml", "id-4", true);
    C_JumpToItem copy(source);
    ExpectValues(copy, 4, "Label", "id-4", "other.xml", true);
    ExpectMove(copy.getNextMove(), 0, 0, "other.xml", "MY_FLOWCHARTS", "HistoryItem_4");
}

TEST(JumpToItem, AssignmentTakesIndexLabelAndMoveOnly)
{
    C_JumpToItem source(4, "Source", "other.xml", "source-id", true);
    C_JumpToItem target(1, "Target", 6, 8, "target-id", "target.xml", false);
    // The target then has a move to other.xml while its own flowchart file name is still
    // target.xml. Id and filter flag stay too, unlike with the copy constructor, which takes them
    // all.
    target = source;
    ExpectValues(target, 4, "Source", "target-id", "target.xml", false);
    ExpectMove(target.getNextMove(), 0, 0, "other.xml", "MY_FLOWCHARTS", "HistoryItem_4");

    C_JumpToItem& alias = target;
    target = alias;
    EXPECT_EQ(target.getItemLabel(), "Source");
    EXPECT_EQ(target.getId(), "target-id");
}

TEST(JumpToItem, SettersReplaceTheirValue)
{
    C_JumpToItem item;
    C_NextMove move;
    move.SetDestLine(12);
    move.SetCriticality(true);
    item.setItemLabel("New");
    item.setSourceHistoryIndex(9);
    item.setNextMove(move);
    EXPECT_EQ(item.getItemLabel(), "New");
    EXPECT_EQ(item.getSourceHistoryIndex(), 9);
    // The 11 of the default item is gone, so setNextMove replaces the whole move and does not
    // merge the fields that were set.
    EXPECT_EQ(item.getNextMove().GetNextMove(), 0);
    EXPECT_EQ(item.getNextMove().GetDestLine(), 12);
    EXPECT_TRUE(item.getNextMove().IsCritical());
}

TEST(JumpToItem, BuildScreenItemSucceedsAndLeavesThePointerAlone)
{
    C_JumpToItem item;
    CSmartPtr<GUI_DescrLib::CScreenItem> empty;
    // Success does not mean that a screen item was made: a null pointer stays null, and callers
    // have to allow for that.
    EXPECT_TRUE(item.buildScreenItem("entry", empty));
    EXPECT_TRUE(empty.IsNull());

    GUI_DescrLib::CScreenItem* screen = new GUI_DescrLib::CScreenItem();
    // The smart pointer takes ownership; the raw pointer remains only to show that the held object
    // was not exchanged.
    CSmartPtr<GUI_DescrLib::CScreenItem> held(screen);
    EXPECT_TRUE(item.buildScreenItem("entry", held));
    EXPECT_EQ(held.get(), screen);
}

} // namespace
