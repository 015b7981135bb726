// SPDX-License-Identifier: BSL-1.0
// Its own executable: the menu service lookup happens once per process, and
// here the recording service is registered before it.
#include "JumpToTestCell.h"
#include "JumpToTestServices.h"
#include "support/CapturingChannel.h"
#include "support/ContextFixture.h"

#include <velcore/C_JumpToItem.h>

#include <OSP/ServiceRegistry.h>

#include <gtest/gtest.h>

namespace {

using jumpto_test::RecordingMenuService;
using jumpto_test::TestCell;

// Registers a recording menu service, adds one item within the current flowchart and one that
// leads to another file, and calls Proceed for each by key. The service notes each call in
// m_vCalls, and the loop compares that note with a table row. The service has to be registered
// before the first Proceed, because the lookup made there is not repeated.
TEST(ProceedWithService, HandsTheServiceARecordOfTheItem)
{
    auto channel = velcore_test::CapturingChannel::Install();
    RecordingMenuService::Ptr service(new RecordingMenuService());
    Poco::OSP::ServiceRegistry::defaultRegistry().registerService(MenuService::C_MenuService::SERVICE_NAME, service);

    velcore_test::Contexts contexts;
    TestCell cell(contexts.env);
    C_JumpToItem inFlowchart(1, "Here", 3, 4, "id-here", "current.xml", false);
    C_JumpToItem otherFlowchart(1, "There", "there.xml", "id-there", true);
    contexts.jumpTo.addItems("M", 0, {&inFlowchart, &otherFlowchart});

    // Item 1 has no target file, so its record has an empty file name and current.xml arrives only
    // as the separate flowchart name. Item 2 gives there.xml in both places.
    const struct
    {
        const char* key;
        int kind;
        const char* fileName;
        const char* label;
        const char* id;
        const char* flowchartFileName;
        bool filterFlag;
    } cases[] = {
        {"JumpTo_Item_1", 1, "", "Here", "id-here", "current.xml", false},
        {"JumpTo_Item_2", 2, "there.xml", "There", "id-there", "there.xml", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        // Without this the second row would find two calls and fail the count below.
        service->m_vCalls.clear();
        contexts.jumpTo.Proceed("M", c.key, cell);

        // Stops here on a wrong count, since the next line reads element 0.
        ASSERT_EQ(service->m_vCalls.size(), 1u);
        const RecordingMenuService::Call& call = service->m_vCalls[0];
        EXPECT_EQ(call.m_pEnv, &cell.GetExecEnv());
        EXPECT_EQ(call.m_sFlowchartFileName, c.flowchartFileName);
        EXPECT_EQ(call.m_bFilterFlag, c.filterFlag);
        const MenuService::C_Item& record = *call.m_pItem;
        EXPECT_EQ(record.GetItemKind(), c.kind);
        EXPECT_EQ(record.GetFileName(), c.fileName);
        EXPECT_EQ(record.GetLabel(), c.label);
        EXPECT_EQ(record.GetId(), c.id);
        // Position, enabled, visible and user data are expected at the defaults of a new C_Item.
        EXPECT_EQ(record.GetPosition(), -1);
        EXPECT_TRUE(record.IsEnabled());
        EXPECT_TRUE(record.IsVisible());
        EXPECT_EQ(record.GetUserData(), 0u);
        EXPECT_EQ(contexts.jumpTo.GetLabelOfProceedItem("M"), c.label);
    }
    // A failed lookup would have logged a line, so an empty log also shows that the service was
    // found.
    EXPECT_TRUE(channel->Lines().empty());
    Poco::OSP::ServiceRegistry::defaultRegistry().unregisterService(MenuService::C_MenuService::SERVICE_NAME);
}

} // namespace
