#include "BannerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using velcore_test::BannerTest;

constexpr int kRounds = 400;

TEST_F(BannerTest, ReadersAndWritersShareTheList)
{
    Configure({{"VEHICLE_NAME", ""}, {"TEXTBUFFER", "Buf"}, {"VEHICLE_SERIAL", "none"}});
    ctx.global.GetData().GetTextBuffer("VehModel").SetText("Roadster");
    ctx.session.GetData().GetTextBuffer("Buf").SetText("hello");

    std::atomic<bool> writing{true};
    std::thread reader([&] {
        int round = 0;
        while (writing || round < 50)
        {
            banner.updateBannerData(ctx.env);
            std::string name;
            std::string value;
            banner.GetItemAt(round % 5, name, value, ctx.env);
            ++round;
        }
    });
    std::vector<std::string> refused;
    for (int round = 0; round < kRounds; ++round)
    {
        const std::string id = "added" + std::to_string(round);
        if (!banner.AddItemById(id, "TEXTBUFFER", "Buf"))
            refused.push_back("add " + id);
        std::string name;
        std::string value;
        banner.GetItemById(id, name, value, ctx.env);
        if (name != id || value != "hello")
            refused.push_back("read " + id + ": " + name + "=" + value);
        if (!banner.RemoveItemById(id, ctx.env))
            refused.push_back("remove " + id);
    }
    writing = false;
    reader.join();

    EXPECT_TRUE(refused.empty()) << refused.front();
    EXPECT_EQ(banner.GetItemCount(ctx.env), 3) << "the configured entries are all there";
    EXPECT_EQ(app().GetBannerKeys("MAIN"), (std::vector<std::string>{"0", "1", "2"}))
        << "every added entry took its record with it";
    EXPECT_EQ(Record("0").m_sValue, "Roadster");
    EXPECT_EQ(Record("1").m_sValue, "hello");
}

} // namespace
