// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_JumpToItem.h>
#include <velcore/C_JumpToItemDecorator.h>

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// An item that tells when it is destroyed and what buildScreenItem received.
class ProbeItem : public C_JumpToItem
{
public:
    // The counter is only referenced and must outlive the item, so the tests declare it before the
    // decorator that will delete the probe.
    explicit ProbeItem(int& destroyed) : C_JumpToItem(2, "Probe", 1, 3, "probe", "probe.xml", true), m_rDestroyed(destroyed) {}
    ~ProbeItem() override { ++m_rDestroyed; }

    // Returns false where the base class returns true, so the result shows which of the two ran.
    // It keeps the address of the smart pointer, not a copy, so a test can check that the caller's
    // own object arrived.
    bool buildScreenItem(const std::string& name, CSmartPtr<GUI_DescrLib::CScreenItem>& screenItem) override
    {
        m_sBuiltName = name;
        m_pBuiltInto = &screenItem;
        return false;
    }

    std::string m_sBuiltName;
    const CSmartPtr<GUI_DescrLib::CScreenItem>* m_pBuiltInto = nullptr;

private:
    int& m_rDestroyed;
};

TEST(JumpToItemDecorator, EveryOperationWithoutAnItemThrows)
{
    // The constructor accepts null; the exception comes only when an operation is used.
    C_JumpToItemDecorator decorator(nullptr);
    CSmartPtr<GUI_DescrLib::CScreenItem> screen;
    const std::function<void()> operations[] = {
        [&] { decorator.buildScreenItem("x", screen); },
        [&] { decorator.getNextMove(); },
        [&] { decorator.getSourceHistoryIndex(); },
        [&] { decorator.getItemLabel(); },
        [&] { decorator.getId(); },
        [&] { decorator.getFlowchartFileName(); },
        [&] { decorator.getFilterFlag(); },
    };
    for (std::size_t i = 0; i < std::size(operations); ++i)
    {
        SCOPED_TRACE(i);
        // Caught by hand because the message and code are checked too, which EXPECT_THROW cannot
        // do. ADD_FAILURE does not leave the loop, so the remaining operations still run.
        try
        {
            operations[i]();
            ADD_FAILURE() << "no exception";
        }
        catch (const Poco::Exception& e)
        {
            EXPECT_EQ(e.message(), "C_JumpToItemDecorator Error : I_JumpToItem is NULL");
            EXPECT_EQ(e.code(), 0);
        }
    }
}

TEST(JumpToItemDecorator, ForwardsToTheWrappedItemUnchanged)
{
    int destroyed = 0;
    // This pointer is for comparison only. The decorator owns the probe and deletes it, so the
    // test must not.
    ProbeItem* item = new ProbeItem(destroyed);
    C_JumpToItemDecorator decorator(item);

    // Addresses are compared, not values: the decorator has to hand out the item's own references,
    // and a copy with equal content would fail.
    EXPECT_EQ(&decorator.getNextMove(), &item->getNextMove());
    EXPECT_EQ(&decorator.getItemLabel(), &item->getItemLabel());
    EXPECT_EQ(&decorator.getId(), &item->getId());
    EXPECT_EQ(&decorator.getFlowchartFileName(), &item->getFlowchartFileName());
    EXPECT_EQ(decorator.getSourceHistoryIndex(), 2);
    EXPECT_TRUE(decorator.getFilterFlag());

    CSmartPtr<GUI_DescrLib::CScreenItem> screen;
    EXPECT_FALSE(decorator.buildScreenItem("entry", screen));
    EXPECT_EQ(item->m_sBuiltName, "entry");
    EXPECT_EQ(item->m_pBuiltInto, &screen);
}

TEST(JumpToItemDecorator, CopiesShareTheItemAndTheLastOneDeletesIt)
{
    // Copies made by construction and by assignment, destroyed in either order.
    for (bool originalGoesFirst : {true, false})
    {
        SCOPED_TRACE(originalGoesFirst);
        int destroyed = 0;
        auto original = std::make_unique<C_JumpToItemDecorator>(new ProbeItem(destroyed));
        auto copy = std::make_unique<C_JumpToItemDecorator>(*original);
        auto assigned = std::make_unique<C_JumpToItemDecorator>(nullptr);
        *assigned = *copy;
        // The same address proves that all three share one item and that none of them cloned it.
        EXPECT_EQ(&assigned->getId(), &original->getId());

        (originalGoesFirst ? original : assigned).reset();
        // The copy goes second in both runs, which leaves one owner: assigned in the first run,
        // original in the second. The item must live until that one is reset.
        copy.reset();
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ((originalGoesFirst ? assigned : original)->getId(), "probe");
        (originalGoesFirst ? assigned : original).reset();
        EXPECT_EQ(destroyed, 1);
    }
}

TEST(JumpToItemDecorator, AssignmentReleasesTheItemWrappedBefore)
{
    int firstDestroyed = 0;
    int secondDestroyed = 0;
    C_JumpToItemDecorator first(new ProbeItem(firstDestroyed));
    {
        C_JumpToItemDecorator second(new ProbeItem(secondDestroyed));
        first = second;
        // The first probe had a single owner, so the assignment deletes it at once and not when a
        // scope ends.
        EXPECT_EQ(firstDestroyed, 1);
        // Assigns first to itself while second still shares the item. The check after the block
        // shows that first kept its share once second was gone.
        C_JumpToItemDecorator& alias = first;
        first = alias;
    }
    EXPECT_EQ(secondDestroyed, 0);
    EXPECT_EQ(first.getId(), "probe");
    // Assigning an empty decorator gives up the last share, which deletes the probe and leaves
    // first throwing like one built with null.
    first = C_JumpToItemDecorator(nullptr);
    EXPECT_EQ(secondDestroyed, 1);
    EXPECT_THROW(first.getId(), Poco::Exception);
}

} // namespace
