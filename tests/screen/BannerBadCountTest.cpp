// SPDX-License-Identifier: BSL-1.0
// The banner's first use with a count that is not a number, in a process of
// its own: the first getInstance() configures the banner.
#include "BannerFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(BannerBadCount, FirstUseWithACountThatIsNotANumberStillStarts)
{
    velcore_test::TestApplication::Get();
    auto log = velcore_test::CapturingChannel::Install();
    velcore_test::Contexts ctx;
    velcore_test::BannerConfiguration configuration(velcore_test::BannerEntries{{"VEHICLE_NAME", ""}}, "2x");
    for (int use = 0; use < 2; ++use)
    {
        C_BannerManager* banner = nullptr;
        ASSERT_NO_THROW(banner = &C_BannerManager::getInstance()) << "use " << use;
        EXPECT_TRUE(banner->IsInitialized());
        EXPECT_EQ(banner->GetItemCount(ctx.env), 0);
    }
    EXPECT_EQ(log->TextsFrom(""), std::vector<std::string>{
                                      "[C_BannerManager::Initialize] Error : BANNER_ITEM_COUNT[2x] is not a number"})
        << "read once, at the first use";
}

} // namespace
