// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_NavHistoryItem.h>
#include <velcore/C_NewThreadHistoryItem.h>
#include <velcore/C_ReadDTCHistoryItem.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

// Pins down the history items: their default values, their visibility, the rule for overwriting a
// label, the copying of vehicle data in and out, and destruction through the base class. The tests
// are independent and share no state; the label rule runs once for each row of a table. In the
// defaults, -1 stands for an unset number, so 0 remains a real value.
TEST(NavHistoryItem, DefaultItemIsVisibleWithUnsetValues)
{
    C_NavHistoryItem item;
    EXPECT_TRUE(item.isVisible());
    EXPECT_FALSE(item.getStartProcedureMarker());
    EXPECT_EQ(item.GetRestoreBehavior(), 0);
    EXPECT_EQ(item.TreeId, -1);
    EXPECT_EQ(item.HostValue1, -1);
    EXPECT_EQ(item.HostValue2, -1);
    EXPECT_EQ(item.GetVehicleHistoryData().GetNavigationHistoryOpeningIndex(), -1);
    EXPECT_FALSE(item.GetVehicleHistoryData().GetAutoDetect());
    EXPECT_EQ(item.SessionContext.GetSessionName(), "");
}

TEST(NavHistoryItem, NewThreadItemIsHiddenAndKeepsItsSession)
{
    // Hidden although the base item is visible by default: listings that stop at visible items
    // rely on this to walk past opened sessions.
    C_NewThreadHistoryItem item("S2");
    EXPECT_FALSE(item.isVisible());
    EXPECT_EQ(item.GetSessionName(), "S2");
}

struct LabelCase
{
    const char* image;
    const char* request;
    bool overwritable;
};

class LabelOverwritable : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(LabelOverwritable, FollowsTheLabelRules)
{
    C_NavHistoryItem item;
    item.Label.SetImageName(GetParam().image);
    item.Label.SetThesauRequest(GetParam().request);
    EXPECT_EQ(item.LabelIsOverwritable(), GetParam().overwritable)
        << "image '" << GetParam().image << "' request '" << GetParam().request << "'";
}

// An image alone blocks overwriting, but a request that is exactly "@T" or contains "@P199-ENGINE"
// anywhere allows it even with an image. "@Tx" and "@P19-ENGINE" show that near matches do not
// count. With both fields empty, the label is free.
INSTANTIATE_TEST_SUITE_P(Cases, LabelOverwritable,
                         ::testing::Values(LabelCase{"", "", true}, LabelCase{"img", "x@P199-ENGINEy", true},
                                           LabelCase{"", "@P199-ENGINE", true}, LabelCase{"img", "@T", true},
                                           LabelCase{"", "@Tx", false}, LabelCase{"img", "", false},
                                           LabelCase{"", "@P19-ENGINE", false}));

TEST(NavHistoryItem, VehicleHistoryDataRoundTrips)
{
    C_NavHistoryItem::C_ECUHistory ecu;
    ecu.SetECUName("ABS");
    ecu.SetFamilyName("BRAKES");
    C_NavHistoryItem::C_VehicleHistoryData data;
    data.SetAll(4, "Model", "M4", "S1", true, ecu);

    C_NavHistoryItem item;
    item.SetVehicleHistoryData(data);
    // The output variables start with values other than the expected ones, so a field that GetAll
    // failed to write would show up.
    int index = 0;
    std::string commercial, internal, opening;
    bool autoDetect = false;
    C_NavHistoryItem::C_ECUHistory ecuOut;
    item.GetVehicleHistoryData().GetAll(index, commercial, internal, opening, autoDetect, ecuOut);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(commercial, "Model");
    EXPECT_EQ(internal, "M4");
    EXPECT_EQ(opening, "S1");
    EXPECT_TRUE(autoDetect);
    EXPECT_EQ(ecuOut.GetECUName(), "ABS");
    EXPECT_EQ(ecuOut.GetFamilyName(), "BRAKES");
}

// Item classes of a host, counting their deaths.
template <class Item>
class CountedItem : public Item
{
public:
    template <class... Args>
    explicit CountedItem(int& deaths, Args&&... args) : Item(std::forward<Args>(args)...), m_rDeaths(deaths)
    {
    }
    // Runs through a base pointer only if the base destructor is virtual, and "override" makes the
    // compiler insist on that.
    ~CountedItem() override { ++m_rDeaths; }

private:
    // A reference, so the count can be read after the item has gone; the counter must outlive the
    // item.
    int& m_rDeaths;
};

TEST(NavHistoryItem, DerivedItemsDieWholeThroughTheBase)
{
    int deaths = 0;
    {
        std::unique_ptr<C_NavHistoryItem> dtc(new CountedItem<C_ReadDTCHistoryItem>(deaths));
        // Strings of 100 characters normally need heap memory, so the derived part owns something
        // that its destructor has to free.
        static_cast<C_ReadDTCHistoryItem*>(dtc.get())->Values.assign(3, std::string(100, 'v'));
        std::unique_ptr<C_NavHistoryItem> thread(
            new CountedItem<C_NewThreadHistoryItem>(deaths, std::string(100, 's')));
        EXPECT_TRUE(dtc->isVisible());
        EXPECT_FALSE(thread->isVisible());
    }
    // Both pointers went out of scope with the inner block, so the two deaths are already counted.
    EXPECT_EQ(deaths, 2) << "a derived destructor did not run through the base pointer";
}

} // namespace
