// SPDX-License-Identifier: BSL-1.0
#include "support/PosixOnly.h"
#include <velcore/C_NavigationHistory.h>
#include <velcore/C_NewThreadHistoryItem.h>

#include "support/watch/AllocationWatch.h"

#include <VelCtxt/C_GlobalContext.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velcore_test::AllocationMeter;
using velcore_test::DeletionWatch;

// Records its prePop and its destruction in a shared journal.
class JournalItem : public C_NewThreadHistoryItem
{
public:
    // The item keeps the journal by reference and writes to it while being destroyed, so the
    // journal must outlive the history that owns the item. The tests declare it before the block
    // that holds the history.
    JournalItem(std::vector<std::string>& journal, const std::string& name, bool visible)
        : C_NewThreadHistoryItem(name), m_journal(journal)
    {
        Visible = visible;
    }
    // SessionName is inherited, and the base part is destroyed after this body, so the name can
    // still be read here.
    ~JournalItem() override { m_journal.push_back("delete " + SessionName); }
    void prePop(C_GlobalContext&) override { m_journal.push_back("prePop " + SessionName); }

private:
    std::vector<std::string>& m_journal;
};

// A history whose protected RemoveLastItem a test can reach.
class RemovingHistory : public C_NavigationHistory
{
public:
    using C_NavigationHistory::RemoveLastItem;
};

// Returns a raw pointer that the caller owns until a history accepts the item.
C_NavHistoryItem* Item(bool visible)
{
    auto* item = new C_NavHistoryItem();
    item->Visible = visible;
    return item;
}

TEST(NavigationHistory, EmptyHistoryAnswersNothing)
{
    C_GlobalContext global;
    C_NavigationHistory history;
    EXPECT_EQ(history.GetLastItem(), nullptr);
    EXPECT_EQ(history.GetPreviousItem(), nullptr);
    EXPECT_EQ(history.GetLastVisibleItem(), nullptr);
    EXPECT_EQ(history.GetPreviousVisibleItem(), nullptr);
    EXPECT_EQ(history.GetItemCount(), 0u);
    EXPECT_EQ(history.GetVisibleItemCount(), 0u);
    EXPECT_FALSE(history.HasVisibleItem());
    EXPECT_EQ(history.GetItem(0), nullptr);
    // 0 is also the index of a first item, so this value alone does not tell whether something is
    // locked.
    EXPECT_EQ(history.GetLockItemIndex(), 0);

    // There is no item to delete, so DeleteLastItem answers false, yet the pending label must be
    // gone afterwards.
    history.SetNextItemLabelContent(new C_LabelContentData("req", "img"));
    EXPECT_FALSE(history.DeleteLastItem(global));
    EXPECT_EQ(history.GetNextItemLabelContent(), nullptr);
}

TEST(NavigationHistory, VisibleQueriesSkipHiddenItems)
{
    C_NavigationHistory history;
    // Visible items stand at 0 and 2, hidden ones at 1 and 3, so the plain queries and the visible
    // ones give different answers.
    C_NavHistoryItem* items[] = {Item(true), Item(false), Item(true), Item(false)};
    for (auto* item : items)
        ASSERT_TRUE(history.AddItem(item));

    EXPECT_EQ(history.GetItemCount(), 4u);
    EXPECT_EQ(history.GetLastItem(), items[3]);
    // Hidden items count here: the last item is 3, so the previous one is 2. The visible pair
    // below is 2 and 0.
    EXPECT_EQ(history.GetPreviousItem(), items[2]);
    EXPECT_EQ(history.GetLastVisibleItem(), items[2]);
    EXPECT_EQ(history.GetPreviousVisibleItem(), items[0]);
    EXPECT_EQ(history.GetVisibleItemCount(), 2u);
    EXPECT_TRUE(history.HasVisibleItem());
    // With four items the highest index is 3; an index equal to the count gives null.
    EXPECT_EQ(history.GetItem(4), nullptr);
    EXPECT_EQ(history.GetNavHistoryIndex(items[1]), 1);

    // This item lives on the stack, so it must stay out of the history, which deletes what it
    // holds.
    C_NavHistoryItem stranger;
    EXPECT_EQ(history.GetNavHistoryIndex(&stranger), -1);
    EXPECT_EQ(history.GetNavHistoryIndex(nullptr), -1);

    // The lock takes the index of the last visible item, 2, and not that of the last item, 3.
    // Unlocking puts it back to 0.
    history.LockAllPreviousVisibleItems();
    EXPECT_EQ(history.GetLockItemIndex(), 2);
    history.UnLockAllPreviousVisibleItems();
    EXPECT_EQ(history.GetLockItemIndex(), 0);
}

TEST(NavigationHistory, LockWithoutVisibleItemKeepsTheOldIndex)
{
    C_NavigationHistory history;
    history.AddItem(Item(true));
    history.AddItem(Item(true));
    history.LockAllPreviousVisibleItems();
    ASSERT_EQ(history.GetLockItemIndex(), 1);

    // This history was never locked before, so keeping the old index means keeping the initial 0.
    C_NavigationHistory hidden;
    hidden.AddItem(Item(false));
    hidden.LockAllPreviousVisibleItems();
    EXPECT_EQ(hidden.GetLockItemIndex(), 0);

    // Both items are hidden after the lock was set at 1. The second lock finds nothing visible and
    // must leave 1 in place; a reset to 0 would show here.
    history.GetItem(0)->Visible = false;
    history.GetItem(1)->Visible = false;
    history.LockAllPreviousVisibleItems();
    EXPECT_EQ(history.GetLockItemIndex(), 1);
}

TEST(NavigationHistory, PendingLabelGoesToTheNextItem)
{
    C_NavigationHistory history;
    // The request is empty but an image name is set, which is enough for the label to be handed
    // over. With both empty it would stay pending, as the next test shows.
    auto* pending = new C_LabelContentData("", "image.png");
    C_TextFormatData bold(true);
    pending->SetTextFormatData(bold);
    history.SetNextItemLabelContent(pending);

    // A refused null must not use up the label: it is still pending, as the same object, for the
    // item added below.
    EXPECT_FALSE(history.AddItem(nullptr));
    ASSERT_EQ(history.GetNextItemLabelContent(), pending);

    C_NavHistoryItem* item = Item(true);
    // An old request makes the overwrite visible: the pending label's empty request replaces it,
    // so the two labels are not merged field by field.
    item->Label.SetThesauRequest("old");
    ASSERT_TRUE(history.AddItem(item));
    EXPECT_EQ(item->Label.GetImageName(), "image.png");
    EXPECT_EQ(item->Label.GetThesauRequest(), "");
    EXPECT_EQ(item->Label.GetTextFormatData(), nullptr) << "the text format is not copied";
    EXPECT_EQ(history.GetNextItemLabelContent(), nullptr);
}

TEST(NavigationHistory, EmptyPendingLabelStaysPending)
{
    C_NavigationHistory history;
    // Neither a request nor an image is set, so adding an item leaves that item's own label
    // untouched and does not consume this one.
    auto* pending = new C_LabelContentData();
    history.SetNextItemLabelContent(pending);
    C_NavHistoryItem* item = Item(true);
    item->Label.SetImageName("kept");
    history.AddItem(item);
    EXPECT_EQ(item->Label.GetImageName(), "kept");
    EXPECT_EQ(history.GetNextItemLabelContent(), pending);
}

TEST(NavigationHistory, SecondPendingLabelReplacesTheFirst)
{
    VELCORE_POSIX_ONLY("a Windows DLL keeps its own operator delete: this program's replacement never sees the library's deletions");
    C_NavigationHistory history;
    auto* first = new C_LabelContentData("first", "a");
    history.SetNextItemLabelContent(first);
    // Both labels exist before the watch starts and are alive together, so their addresses differ
    // and each deletion count belongs to one label.
    auto* second = new C_LabelContentData("second", "b");
    {
        DeletionWatch watch({first, second});
        history.SetNextItemLabelContent(second);
        EXPECT_EQ(watch.Deletions(first), 1) << "the first label is deleted, not leaked";
        EXPECT_EQ(history.GetNextItemLabelContent(), second);
        // Old and new are the same pointer here. Deleting the old label before storing the new one
        // would leave the history with a dangling pointer.
        history.SetNextItemLabelContent(second);
        EXPECT_EQ(watch.Deletions(second), 0) << "setting the pending label again keeps it";
        EXPECT_EQ(history.GetNextItemLabelContent(), second);
        history.ResetNextItemLabelContent();
        EXPECT_EQ(watch.Deletions(second), 1);
        EXPECT_EQ(history.GetNextItemLabelContent(), nullptr);
    }
    // The watch has ended, so this label is not counted; it is left pending for the history's
    // destructor.
    history.SetNextItemLabelContent(new C_LabelContentData("third", "c"));
}

TEST(NavigationHistory, AnItemAddedTwiceIsRefused)
{
    // Declared outside the inner block, because the history's destructor still writes the item's
    // deletion into it.
    std::vector<std::string> journal;
    {
        RemovingHistory history;
        auto* item = new JournalItem(journal, "A", true);
        ASSERT_TRUE(history.AddItem(item));
        // Set after the first AddItem, which would have taken it; so the second, refused call is
        // the one that could wrongly consume it.
        history.SetNextItemLabelContent(new C_LabelContentData("pending", ""));
        EXPECT_FALSE(history.AddItem(item));
        EXPECT_EQ(history.GetItemCount(), 1u);
        ASSERT_NE(history.GetNextItemLabelContent(), nullptr) << "a refused item consumes no label";

        // Once out of the history, it may come back.
        auto* removed = static_cast<JournalItem*>(history.RemoveLastItem());
        // RemoveLastItem hands the item back without deleting it. The test owns it until the next
        // AddItem passes ownership to the history again.
        ASSERT_EQ(removed, item);
        EXPECT_TRUE(history.AddItem(item));
        // The label that survived the refusal is applied now that the same item is accepted.
        EXPECT_EQ(item->Label.GetThesauRequest(), "pending");
    }
    EXPECT_EQ(journal, std::vector<std::string>{"delete A"}) << "the item is deleted once";
}

// One slot more a call would copy the whole list every time: the room grows
// geometrically, so adding n items allocates in proportion to n.
TEST(NavigationHistory, AddingItemsAllocatesInProportionToTheirNumber)
{
    constexpr std::size_t kItems = 20000;
    std::vector<C_NavHistoryItem*> items;
    // The items are created before the meter starts, so their own memory is not counted, just what
    // the AddItem calls allocate.
    for (std::size_t i = 0; i < kItems; ++i)
        items.push_back(new C_NavHistoryItem());
    C_NavigationHistory history;
    std::size_t bytes = 0;
    {
        AllocationMeter meter;
        for (C_NavHistoryItem* item : items)
            history.AddItem(item);
        bytes = meter.Bytes();
    }
    EXPECT_EQ(history.GetItemCount(), kItems);
    // The limit is 200 * 20000 = 4,000,000 bytes. With 8-byte pointers, a list that doubles
    // allocates roughly half a million bytes in total, while one growing by a single slot would
    // need 8 * (1 + 2 + ... + 20000), about 1.6 billion.
    EXPECT_LT(bytes, 200 * kItems) << "bytes allocated for " << kItems << " items";
}

TEST(NavigationHistory, DeleteLastItemCallsPrePopThenDeletes)
{
    std::vector<std::string> journal;
    C_GlobalContext global;
    {
        C_NavigationHistory history;
        history.AddItem(new JournalItem(journal, "A", true));
        history.AddItem(new JournalItem(journal, "B", false));
        history.AddItem(new JournalItem(journal, "C", true));
        // A successful deletion drops the pending label too, so it cannot reach an item added
        // later.
        history.SetNextItemLabelContent(new C_LabelContentData("pending", ""));

        EXPECT_TRUE(history.DeleteLastItem(global));
        EXPECT_EQ(history.GetNextItemLabelContent(), nullptr);
        EXPECT_EQ(history.GetItemCount(), 2u);
        // The order matters: prePop runs while the item is still whole, and the deletion follows.
        // A and B leave no entry yet.
        EXPECT_EQ(journal, (std::vector<std::string>{"prePop C", "delete C"}));
        // Leaves a label pending when the block ends, so the destructor runs with both items and a
        // label in hand.
        history.SetNextItemLabelContent(new C_LabelContentData("dies with the history", ""));
    }
    // The history's destructor deletes the rest without prePop.
    EXPECT_EQ(journal, (std::vector<std::string>{"prePop C", "delete C", "delete A", "delete B"}));
}

TEST(NavigationHistory, NavItemsNeedTextAndLabelWhateverTheVisibility)
{
    C_NavigationHistory history;
    // The four items cover the cases: text with a request, text without a label, text with an
    // image on a hidden item, and an image without text. The first and third qualify.
    C_NavHistoryItem* a = Item(true);
    a->NavText = "A";
    a->NavLabel.SetThesauRequest("@P1-ENGINE");
    C_NavHistoryItem* noLabel = Item(true);
    noLabel->NavText = "B";
    C_NavHistoryItem* hidden = Item(false);
    hidden->NavText = "C";
    hidden->NavLabel.SetImageName("c.png");
    C_NavHistoryItem* noText = Item(true);
    noText->NavLabel.SetImageName("d.png");
    for (auto* item : {a, noLabel, hidden, noText})
        history.AddItem(item);

    // The result is keyed by position in the history, not numbered afresh: the two entries have
    // keys 0 and 2. A missing key makes at() throw, which also fails the test.
    const auto items = history.GetNavItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.at(0), a);
    EXPECT_EQ(items.at(2), hidden);
}

} // namespace
