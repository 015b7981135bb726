// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_JumpToHandler.h>
#include <velcore/C_JumpToItem.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Group = C_JumpToHandler::ItemGroup;

// Items owned by the test, as a host owns them; the handler only points.
struct Items
{
    // The label doubles as the id. The returned pointer stays valid while the vector grows,
    // because only the unique_ptrs move, not the items. It dies with Items, which the tests
    // declare before the handler so that it outlives it.
    I_JumpToItem* Add(int sourceHistoryIndex, const std::string& label = "")
    {
        owned.push_back(std::make_unique<C_JumpToItem>(sourceHistoryIndex, label, 0, 0, label, "", false));
        return owned.back().get();
    }
    std::vector<std::unique_ptr<C_JumpToItem>> owned;
};

// Keeps the iteration order of the group, so comparing the result checks the order of the keys as
// well as their names.
std::vector<std::string> Keys(const Group& group)
{
    std::vector<std::string> keys;
    for (const auto& entry : group)
        keys.push_back(entry.first);
    return keys;
}

// Drops the result of getItems, so a missing group and an empty one look alike here. Tests that
// must tell them apart call getItems or getMapItems themselves.
Group GroupOf(const C_JumpToHandler& handler, const std::string& name)
{
    Group group;
    handler.getItems(name, group);
    return group;
}

TEST(JumpToHandler, AddItemsNumbersTheItemsInVectorOrder)
{
    Items items;
    I_JumpToItem* a = items.Add(0);
    I_JumpToItem* b = items.Add(0);
    C_JumpToHandler handler;
    // A null takes a number like any other entry, so b becomes JumpTo_Item_3 and not
    // JumpTo_Item_2.
    handler.addItems("M", 0, {a, nullptr, b});

    Group group;
    ASSERT_TRUE(handler.getItems("M", group));
    EXPECT_EQ(group, (Group{{"JumpTo_Item_1", a}, {"JumpTo_Item_2", nullptr}, {"JumpTo_Item_3", b}}));
    // Asking for a label before any Proceed gives an empty text and adds no group, as the size
    // checked next shows.
    EXPECT_EQ(handler.GetLabelOfProceedItem("M"), "");
    EXPECT_EQ(handler.getMapItems().size(), 1u);
}

TEST(JumpToHandler, KeysOrderBytewise)
{
    Items items;
    std::vector<I_JumpToItem*> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back(items.Add(0, "item " + std::to_string(i)));
    C_JumpToHandler handler;
    handler.addItems("M", 0, twelve);

    const Group group = GroupOf(handler, "M");
    // Twelve items reach two digits, where text order and number order part: JumpTo_Item_10 sorts
    // before JumpTo_Item_2 because 1 is less than 2 at the first differing character. Walking a
    // group therefore does not give the order of insertion.
    const std::vector<std::string> expected = {"JumpTo_Item_1", "JumpTo_Item_10", "JumpTo_Item_11", "JumpTo_Item_12",
                                               "JumpTo_Item_2", "JumpTo_Item_3",  "JumpTo_Item_4",  "JumpTo_Item_5",
                                               "JumpTo_Item_6", "JumpTo_Item_7",  "JumpTo_Item_8",  "JumpTo_Item_9"};
    EXPECT_EQ(Keys(group), expected);
    EXPECT_EQ(group.at("JumpTo_Item_10")->getItemLabel(), "item 10");
    EXPECT_EQ(group.at("JumpTo_Item_2")->getItemLabel(), "item 2");
}

// An item goes when its source index is equal to or above the history index: 4 drops b, 5 keeps
// it. From 0 upwards only the named group is touched, so N keeps its item of index 9 even at 0. A
// negative index drops all groups, whatever name is passed.
TEST(JumpToHandler, ClearDropsItemsFromTheHistoryIndexOn)
{
    // Group M: a (source index 1), b (source index 4); group N: c (source index 9).
    const struct
    {
        int historyIndex;
        std::vector<std::string> keptInM; // empty: group M gone
        bool groupNKept;
    } cases[] = {
        {5, {"JumpTo_Item_1", "JumpTo_Item_2"}, true},
        {4, {"JumpTo_Item_1"}, true},
        {3, {"JumpTo_Item_1"}, true},
        {2, {"JumpTo_Item_1"}, true},
        {1, {}, true},
        {0, {}, true},
        {-1, {}, false},
        {-100, {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.historyIndex);
        Items items;
        C_JumpToHandler handler;
        handler.addItems("M", 0, {items.Add(1), items.Add(4)});
        handler.addItems("N", 0, {items.Add(9)});

        handler.Clear("M", c.historyIndex);

        // The marker tells two outcomes apart: a group that is found replaces the output and
        // removes the marker, a missing one leaves it in place.
        Group group{{"untouched", nullptr}};
        EXPECT_EQ(handler.getItems("M", group), !c.keptInM.empty());
        // A group that loses its last item is erased from the map, not kept as an empty group.
        EXPECT_EQ(handler.getMapItems().count("M"), c.keptInM.empty() ? 0u : 1u);
        if (!c.keptInM.empty())
            EXPECT_EQ(Keys(group), c.keptInM);
        else
            EXPECT_EQ(Keys(group), std::vector<std::string>{"untouched"});
        EXPECT_EQ(handler.getMapItems().count("N"), c.groupNKept ? 1u : 0u);
    }
}

// A null entry has no source index to compare, so it stays even at 0, where both items go. It also
// keeps its key, since Clear does not renumber, and it keeps the group alive.
TEST(JumpToHandler, ClearKeepsNullEntries)
{
    Items items;
    C_JumpToHandler handler;
    handler.addItems("M", 0, {items.Add(5), nullptr, items.Add(6)});

    handler.Clear("M", 0);

    EXPECT_EQ(GroupOf(handler, "M"), (Group{{"JumpTo_Item_2", nullptr}}));
}

TEST(JumpToHandler, ClearLeavesAnEmptyOrMissingGroupAlone)
{
    C_JumpToHandler handler;
    handler.Clear("M", 0);
    EXPECT_TRUE(handler.getMapItems().empty());

    // A group that was empty before the call stays in the map, unlike one that Clear itself
    // empties. Clearing the unknown X does not create it.
    handler.setMapItems({{"M", {}}, {"N", {{"JumpTo_Item_1", nullptr}}}});
    handler.Clear("M", 0);
    handler.Clear("X", 0);
    EXPECT_EQ(handler.getMapItems(), (C_JumpToHandler::ItemMap{{"M", {}}, {"N", {{"JumpTo_Item_1", nullptr}}}}));
}

TEST(JumpToHandler, AddItemsClearsTheGroupFirst)
{
    Items items;
    I_JumpToItem* early = items.Add(1);
    I_JumpToItem* late = items.Add(3);
    C_JumpToHandler handler;
    handler.addItems("M", 0, {early, late});

    // The index works as in Clear, even with nothing to add: late (3) goes and early (1) stays.
    handler.addItems("M", 2, {});
    EXPECT_EQ(GroupOf(handler, "M"), (Group{{"JumpTo_Item_1", early}}));

    I_JumpToItem* next = items.Add(2);
    // Clearing comes before adding, so next survives although its own index 2 meets the limit. One
    // entry is left, which makes its key JumpTo_Item_2.
    handler.addItems("M", 2, {next});
    EXPECT_EQ(GroupOf(handler, "M"), (Group{{"JumpTo_Item_1", early}, {"JumpTo_Item_2", next}}));
}

TEST(JumpToHandler, AddItemsSkipsAKeyThatAKeptEntryHolds)
{
    // Clear keeps JumpTo_Item_1 and JumpTo_Item_3, so the size-based key of
    // the new item would be JumpTo_Item_3: the item must not be lost.
    Items items;
    I_JumpToItem* a = items.Add(1);
    I_JumpToItem* b = items.Add(5);
    I_JumpToItem* c = items.Add(2);
    C_JumpToHandler handler;
    handler.addItems("M", 10, {a, b, c});

    I_JumpToItem* d = items.Add(4);
    I_JumpToItem* e = items.Add(4);
    // Limit 4 drops b (5) and leaves two entries. Numbering starts at 3, finds c there and moves d
    // on to 4, then e to 5. The gap at JumpTo_Item_2 is not filled.
    handler.addItems("M", 4, {d, e});

    EXPECT_EQ(GroupOf(handler, "M"),
              (Group{{"JumpTo_Item_1", a}, {"JumpTo_Item_3", c}, {"JumpTo_Item_4", d}, {"JumpTo_Item_5", e}}));
}

TEST(JumpToHandler, GetItemsReportsAnEmptyGroupAsFalseButCopiesIt)
{
    C_JumpToHandler handler;
    Group out{{"stale", nullptr}};
    EXPECT_FALSE(handler.getItems("M", out));
    EXPECT_EQ(Keys(out), std::vector<std::string>{"stale"});

    handler.setMapItems({{"M", {}}});
    EXPECT_FALSE(handler.getItems("N", out));
    EXPECT_EQ(Keys(out), std::vector<std::string>{"stale"});
    // False does not mean that the output is unchanged: the group exists, so its empty content
    // replaces the stale entry.
    EXPECT_FALSE(handler.getItems("M", out));
    EXPECT_TRUE(out.empty());
}

TEST(JumpToHandler, LabelOfAGroupNeverProceededIsEmpty)
{
    C_JumpToHandler handler;
    const std::string& label = handler.GetLabelOfProceedItem("M");
    EXPECT_EQ(label, "");
    // Both calls give the same object, so the empty label is no temporary and the reference taken
    // above remains usable.
    EXPECT_EQ(&handler.GetLabelOfProceedItem("M"), &label);
}

TEST(JumpToHandler, CopiesShareItemPointersOnly)
{
    Items items;
    I_JumpToItem* a = items.Add(1);
    C_JumpToHandler source;
    source.addItems("M", 0, {a});

    C_JumpToHandler copy(source);
    C_JumpToHandler assigned;
    assigned = source;
    // The negative index empties the source alone. The copies have maps of their own, and their
    // pointers stay good because clearing a handler does not delete the items.
    source.Clear("M", -1);

    for (const C_JumpToHandler* handler : {&copy, &assigned})
        EXPECT_EQ(GroupOf(*handler, "M"), (Group{{"JumpTo_Item_1", a}}));
    EXPECT_TRUE(source.getMapItems().empty());
}

} // namespace
