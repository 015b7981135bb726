// SPDX-License-Identifier: BSL-1.0
#include "BannerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using velcore_test::BannerTest;

// Both tests drive the shared banner from several threads at once and check what callers may rely
// on afterwards. The first lets one thread refresh and read by position while the test thread
// adds, reads back and removes entries. The second moves entries around while three readers look
// one up by id. Mismatches are collected during the run and asserted once the threads are joined,
// so a failure cannot leave a thread running.
constexpr int kRounds = 400;

TEST_F(BannerTest, ReadersAndWritersShareTheList)
{
    Configure({{"VEHICLE_NAME", ""}, {"TEXTBUFFER", "Buf"}, {"VEHICLE_SERIAL", "none"}});
    ctx.global.GetData().GetTextBuffer("VehModel").SetText("Roadster");
    ctx.session.GetData().GetTextBuffer("Buf").SetText("hello");

    std::atomic<bool> writing{true};
    std::thread reader([&] {
        int round = 0;
        // Goes on for at least 50 passes, so the reading is exercised even if the writer finishes
        // first.
        while (writing || round < 50)
        {
            banner.updateBannerData(ctx.env);
            std::string name;
            std::string value;
            // Positions run from 0 to 4: 0 to 2 are configured, 3 exists only while an added entry
            // is present, and 4 lies past the end.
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
    // Must come before the join, since the reader's loop does not end while this is true.
    writing = false;
    reader.join();

    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(refused.empty()) << refused.front();
    EXPECT_EQ(banner.GetItemCount(ctx.env), 3) << "the configured entries are all there";
    EXPECT_EQ(app().GetBannerKeys("MAIN"), (std::vector<std::string>{"0", "1", "2"}))
        << "every added entry took its record with it";
    EXPECT_EQ(Record("0").m_sValue, "Roadster");
    EXPECT_EQ(Record("1").m_sValue, "hello");
}

// While entries before it come and go, an entry read by id gives its own
// texts or, while it is away, none: never another entry's. Several readers
// keep the mutex changing hands, so that the mover often gets it between a
// reader's search and its read.
TEST_F(BannerTest, ReadingByIdNeverGivesAnotherEntrysTexts)
{
    ctx.session.GetData().GetTextBuffer("Mine").SetText("mine");
    ctx.session.GetData().GetTextBuffer("Other").SetText("other");
    // These assertions stand before any thread starts: a failing one returns from the test, and
    // destroying a joinable std::thread ends the process.
    ASSERT_TRUE(banner.AddItemById("other", "TEXTBUFFER", "Other"));
    ASSERT_TRUE(banner.AddItemById("mine", "TEXTBUFFER", "Mine"));

    std::atomic<bool> moving{true};
    std::thread mover([&] {
        // Alternates [other, mine] and [mine, other]: each removal moves
        // the entries after it one position down.
        for (int round = 0; round < 20 * kRounds; ++round)
        {
            const char* id = round % 2 == 0 ? "other" : "mine";
            const char* source = round % 2 == 0 ? "Other" : "Mine";
            banner.RemoveItemById(id, ctx.env);
            banner.AddItemById(id, "TEXTBUFFER", source);
        }
        moving = false;
    });
    std::mutex wrongMutex;
    std::vector<std::string> wrong;
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            // The count is shared, so the three readers together make at least 1000 reads even if
            // the mover is done early.
            while (moving || reads < 1000)
            {
                std::string name;
                std::string value;
                banner.GetItemById("mine", name, value, ctx.env);
                ++reads;
                // Both texts must match or both be empty; a mix such as "mine" with "other" counts
                // as wrong.
                if (!(name == "mine" && value == "mine") && !(name.empty() && value.empty()))
                {
                    // This mutex guards the list of findings, which the readers share; after the
                    // joins it is read without it.
                    std::lock_guard<std::mutex> lock(wrongMutex);
                    if (wrong.size() < 5)
                        wrong.push_back(name + "=" + value);
                }
            }
        });
    for (auto& reader : readers)
        reader.join();
    mover.join();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong reads of " << reads.load() << ", the first: " << wrong.front();
}

} // namespace
