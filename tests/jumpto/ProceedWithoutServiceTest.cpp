// SPDX-License-Identifier: BSL-1.0
// Its own executable: the menu service lookup happens once per process, and
// here it must find nothing.
#include "JumpToTestCell.h"
#include "JumpToTestServices.h"
#include "support/CapturingChannel.h"
#include "support/ContextFixture.h"

#include <velcore/C_JumpToItem.h>

#include <OSP/ServiceRegistry.h>

#include <gtest/gtest.h>

namespace {

using jumpto_test::ExpectSameMove;
using jumpto_test::TestCell;

TEST(ProceedWithoutService, LogsOnceAndStillMovesTheCell)
{
    auto channel = velcore_test::CapturingChannel::Install();
    velcore_test::Contexts contexts;
    TestCell cell(contexts.env);
    C_JumpToItem inFlowchart(1, "A", 3, 4, "a", "", false);
    C_JumpToItem otherFlowchart(1, "B", "b.xml", "b", false);
    contexts.jumpTo.addItems("M", 0, {&inFlowchart, &otherFlowchart});

    contexts.jumpTo.Proceed("M", "JumpTo_Item_1", cell);
    ExpectSameMove(cell.GetNextMove(), inFlowchart.getNextMove());
    contexts.jumpTo.Proceed("M", "JumpTo_Item_2", cell);
    ExpectSameMove(cell.GetNextMove(), otherFlowchart.getNextMove());
    EXPECT_EQ(contexts.jumpTo.GetLabelOfProceedItem("M"), "B");

    // The failed lookup is shared by every handler and never retried, even
    // once the service is there.
    jumpto_test::RecordingMenuService::Ptr service(new jumpto_test::RecordingMenuService());
    Poco::OSP::ServiceRegistry::defaultRegistry().registerService(MenuService::C_MenuService::SERVICE_NAME, service);
    C_JumpToHandler other;
    other.addItems("M", 0, {&inFlowchart});
    other.Proceed("M", "JumpTo_Item_1", cell);
    ExpectSameMove(cell.GetNextMove(), inFlowchart.getNextMove());
    EXPECT_TRUE(service->m_vCalls.empty());

    EXPECT_EQ(channel->Lines().size(), 1u);
    EXPECT_EQ(channel->TextsFrom(".\\src\\C_JumpToHandler"),
              std::vector<std::string>{
                  "[C_JumpToHandler::ProcessServiceItemSeletected] service[org.velcore.menuservice] is not available"});
    Poco::OSP::ServiceRegistry::defaultRegistry().unregisterService(MenuService::C_MenuService::SERVICE_NAME);
}

} // namespace
