// SPDX-License-Identifier: BSL-1.0
// The banner's first use, in a process of its own: nothing may have touched
// the process-wide banner before this test.
#include "BannerFixture.h"

#include <gtest/gtest.h>

namespace {

using velcore_test::BannerConfiguration;
using velcore_test::BannerEntries;
using velcore_test::Contexts;

// Follows the banner from its first use through repeated initialization to counts that yield no
// entries. The first getInstance() must find the configuration already in place, because that call
// reads it. Later parts build on the same process-wide object, so their order matters.
TEST(BannerStartup, FirstUseReadsTheConfigurationAndInitializeAppends)
{
    velcore_test::TestApplication::Get();
    Contexts ctx;
    {
        BannerConfiguration configuration(BannerEntries{{"VEHICLE_NAME", ""}, {"TEXTBUFFER", "Buf"}});
        C_BannerManager& banner = C_BannerManager::getInstance();
        EXPECT_TRUE(banner.IsInitialized());
        EXPECT_EQ(banner.GetItemCount(ctx.env), 2);
        EXPECT_EQ(&C_BannerManager::getInstance(), &banner);
        EXPECT_EQ(banner.GetItemCount(ctx.env), 2) << "later uses do not read it again";

        banner.Initialize();
        // Two entries from first use plus the same two again give four, with keys "0" to "3".
        EXPECT_EQ(banner.GetItemCount(ctx.env), 4) << "the list is not emptied first";
        banner.updateBannerData(ctx.env);
        C_ApplicationData::S_BannerRecord record;
        ASSERT_TRUE(ctx.global.GetApplicationData().GetBannerData("MAIN", "3", record));
        EXPECT_EQ(record.m_sName, "BANNER_3_ITEM_MAIN");
    }

    C_BannerManager& banner = C_BannerManager::getInstance();
    for (const char* count : {"", "0", "-3"})
    {
        SCOPED_TRACE(count);
        // Initialize() appends, so without this the entries of the earlier steps would still be
        // counted.
        banner.ClearAll(ctx.env);
        if (*count)
        {
            // One entry is configured here, yet a count of "0" or "-3" must leave the list empty.
            BannerConfiguration configuration(BannerEntries{{"VEHICLE_NAME", ""}}, count);
            banner.Initialize();
        }
        else
        {
            banner.Initialize();
        }
        EXPECT_TRUE(banner.IsInitialized());
        EXPECT_EQ(banner.GetItemCount(ctx.env), 0);
    }
}

} // namespace
