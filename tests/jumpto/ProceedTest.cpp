// SPDX-License-Identifier: BSL-1.0
#include "JumpToTestCell.h"
#include "support/ContextFixture.h"

#include <velcore/C_JumpToHandler.h>
#include <velcore/C_JumpToItem.h>

#include <gtest/gtest.h>

namespace {

using jumpto_test::ExpectSameMove;
using jumpto_test::TestCell;

// Group M: JumpTo_Item_1 first, JumpTo_Item_2 in this flowchart,
// JumpTo_Item_3 in another flowchart, JumpTo_Item_4 null. Group E is empty.
class Proceed : public ::testing::Test
{
protected:
    // The items are declared after the handler but are already built when SetUp runs. M and N
    // share first, which lets a test see that labels belong to groups and not to items.
    void SetUp() override
    {
        handler.addItems("M", 0, {&first, &inFlowchart, &otherFlowchart, nullptr});
        handler.addItems("N", 0, {&first});
    }

    // Must stay the first member: handler and cell are initialised from it, and members are built
    // in order of declaration.
    velcore_test::Contexts contexts;
    C_JumpToHandler& handler = contexts.jumpTo;
    TestCell cell{contexts.env};
    // The three moves differ in position, file or history item, so a move taken from the wrong
    // item fails the comparison.
    C_JumpToItem first{1, "First", 1, 1, "id-1", "", false};
    C_JumpToItem inFlowchart{2, "Second", 4, 9, "id-2", "here.xml", false};
    C_JumpToItem otherFlowchart{2, "Third", "there.xml", "id-3", true};
};

TEST_F(Proceed, RecordsTheLabelAndSetsTheCellsNextMove)
{
    EXPECT_EQ(handler.GetLabelOfProceedItem("M"), "");

    handler.Proceed("M", "JumpTo_Item_2", cell);
    EXPECT_EQ(handler.GetLabelOfProceedItem("M"), "Second");
    ExpectSameMove(cell.GetNextMove(), inFlowchart.getNextMove());

    handler.Proceed("M", "JumpTo_Item_3", cell);
    EXPECT_EQ(handler.GetLabelOfProceedItem("M"), "Third");
    ExpectSameMove(cell.GetNextMove(), otherFlowchart.getNextMove());
    EXPECT_EQ(handler.GetLabelOfProceedItem("N"), "");
}

TEST_F(Proceed, WithoutSuchAnItemChangesNothing)
{
    handler.setMapItems([&] {
        auto items = handler.getMapItems();
        // Indexing alone creates the empty group E, a different case from X, which does not exist.
        items["E"];
        return items;
    }());
    // Gives M the label First, so that a failed call which emptied or replaced it would be
    // noticed.
    handler.Proceed("M", "JumpTo_Item_1", cell);
    C_NextMove before;
    before.SetDestLine(77);
    cell.SetNextMove(before);

    // In order: unknown group, empty group, unknown key, null item, key in the wrong case, empty
    // key. The null item counts as missing, so it does not touch the label either.
    const struct
    {
        const char* group;
        const char* key;
    } cases[] = {{"X", "JumpTo_Item_1"}, {"E", "JumpTo_Item_1"}, {"M", "JumpTo_Item_9"},
                 {"M", "JumpTo_Item_4"}, {"M", "jumpto_item_1"}, {"M", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.group) + "/" + c.key);
        handler.Proceed(c.group, c.key, cell);
        EXPECT_EQ(handler.GetLabelOfProceedItem("M"), "First");
        ExpectSameMove(cell.GetNextMove(), before);
    }

    C_JumpToHandler empty;
    empty.Proceed("M", "JumpTo_Item_1", cell);
    EXPECT_EQ(empty.GetLabelOfProceedItem("M"), "");
    ExpectSameMove(cell.GetNextMove(), before);
}

TEST_F(Proceed, AddItemsAndClearEmptyTheLabelOfTheirGroupOnly)
{
    handler.Proceed("M", "JumpTo_Item_1", cell);
    handler.Proceed("N", "JumpTo_Item_1", cell);

    // The negative index removes all groups, but only the label of the named group is emptied, so
    // M and N keep theirs without having items.
    handler.Clear("X", -1);
    EXPECT_TRUE(handler.getMapItems().empty());
    EXPECT_EQ(handler.GetLabelOfProceedItem("M"), "First");
    EXPECT_EQ(handler.GetLabelOfProceedItem("N"), "First");

    handler.addItems("M", 0, {&inFlowchart});
    handler.addItems("N", 0, {&otherFlowchart});
    handler.Proceed("M", "JumpTo_Item_1", cell);
    handler.Proceed("N", "JumpTo_Item_1", cell);
    // Nothing is added, yet the label of M is emptied, because addItems clears its group first.
    handler.addItems("M", 0, {});
    EXPECT_EQ(handler.GetLabelOfProceedItem("M"), "");
    EXPECT_EQ(handler.GetLabelOfProceedItem("N"), "Third");
    // The item in N has index 2, so limit 5 removes nothing. The label is emptied all the same.
    handler.Clear("N", 5);
    EXPECT_EQ(handler.GetLabelOfProceedItem("N"), "");
}

TEST_F(Proceed, CopiesKeepTheirOwnLabels)
{
    handler.Proceed("M", "JumpTo_Item_2", cell);

    // The copy constructor takes the groups but not the labels, so the copy starts as if nothing
    // had been proceeded.
    C_JumpToHandler copy(handler);
    EXPECT_EQ(copy.GetLabelOfProceedItem("M"), "");

    C_JumpToHandler assigned;
    assigned.addItems("M", 0, {&otherFlowchart});
    assigned.Proceed("M", "JumpTo_Item_1", cell);
    // Assignment replaces the groups and leaves the target's label alone: it stays Third, though
    // the source has Second.
    assigned = handler;
    EXPECT_EQ(assigned.GetLabelOfProceedItem("M"), "Third");
    EXPECT_EQ(assigned.getMapItems(), handler.getMapItems());
}

} // namespace
