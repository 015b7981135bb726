// SPDX-License-Identifier: BSL-1.0
// Its own executable: the menu service lookup happens once per process, and
// here it finds a service of another type.
#include "JumpToTestCell.h"
#include "JumpToTestServices.h"
#include "support/ContextFixture.h"

#include <velcore/C_JumpToItem.h>

#include <OSP/ServiceRegistry.h>

#include <Poco/Exception.h>

#include <gtest/gtest.h>

namespace {

using jumpto_test::ExpectSameMove;
using jumpto_test::TestCell;

// Registers a service that is no menu service and calls Proceed for two items. Each call must end
// in a bad cast, yet leave the item's label and next move behind. The second pass also shows that
// the exception comes again on a later call.
TEST(ProceedWithWrongService, ThrowsAfterTheLabelAndTheMoveChanged)
{
    Poco::OSP::ServiceRegistry::defaultRegistry().registerService(MenuService::C_MenuService::SERVICE_NAME,
                                                                  new jumpto_test::OtherService());
    velcore_test::Contexts contexts;
    TestCell cell(contexts.env);
    C_JumpToItem first(1, "First", 3, 4, "a", "", false);
    C_JumpToItem second(1, "Second", "b.xml", "b", false);
    contexts.jumpTo.addItems("M", 0, {&first, &second});

    for (const C_JumpToItem* item : {&first, &second})
    {
        SCOPED_TRACE(item->getItemLabel());
        try
        {
            contexts.jumpTo.Proceed("M", item == &first ? "JumpTo_Item_1" : "JumpTo_Item_2", cell);
            // ADD_FAILURE does not leave the test, so the state checks below and the second item
            // still run.
            ADD_FAILURE() << "no exception";
        }
        catch (const Poco::BadCastException& e)
        {
            EXPECT_EQ(e.message(), "Cannot cast from jumpto_test::OtherService to MenuService::C_MenuService");
        }
        // Checked after the catch, to see what the failed call left. The two labels differ, so a
        // leftover "First" cannot satisfy the second pass.
        EXPECT_EQ(contexts.jumpTo.GetLabelOfProceedItem("M"), item->getItemLabel());
        ExpectSameMove(cell.GetNextMove(), item->getNextMove());
    }
    Poco::OSP::ServiceRegistry::defaultRegistry().unregisterService(MenuService::C_MenuService::SERVICE_NAME);
}

} // namespace
