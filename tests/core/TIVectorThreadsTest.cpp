// SPDX-License-Identifier: BSL-1.0
#include <velcore/TIVector.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Tracked
{
    explicit Tracked(std::atomic<int>& deaths) : m_rDeaths(deaths) {}
    virtual ~Tracked() { ++m_rDeaths; }
    std::atomic<int>& m_rDeaths;
};

// Runs the tasks on threads of their own, all released at once.
void RunTogether(const std::vector<std::function<void()>>& tasks)
{
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::vector<std::thread> threads;
    for (const auto& task : tasks)
        threads.emplace_back([&, task] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                released.wait(lock, [&] { return go; });
            }
            task();
        });
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    released.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

// Vectors of one copy group change and die on different threads: the
// source and most copies are destroyed while one thread appends to its
// copy, another clears its own and a third destroys its elements. Each
// element dies once (ThreadSanitizer sees every access).
TEST(TIVectorThreads, MembersOfAGroupChangeAndDieOnTheirOwnThreads)
{
    constexpr int kShared = 200;
    constexpr int kAppended = 2000;
    constexpr int kCopies = 8;
    for (int round = 0; round < 5; ++round)
    {
        std::atomic<int> deaths{0};
        auto source = std::make_unique<TIVector<Tracked>>();
        for (int i = 0; i < kShared; ++i)
            source->push_back(new Tracked(deaths));
        std::vector<std::unique_ptr<TIVector<Tracked>>> copies;
        for (int i = 0; i < kCopies; ++i)
            copies.push_back(std::make_unique<TIVector<Tracked>>(*source));

        std::vector<std::function<void()>> tasks;
        tasks.push_back([&] { source.reset(); });
        tasks.push_back([&, appender = copies[0].get()] {
            for (int i = 0; i < kAppended; ++i)
                appender->push_back(new Tracked(deaths));
            copies[0].reset();
        });
        tasks.push_back([&] {
            copies[1]->clear();
            copies[1].reset();
        });
        tasks.push_back([&] { copies[2]->DestroyAll(); });
        for (int i = 3; i < kCopies; ++i)
            tasks.push_back([&, i] { copies[i].reset(); });
        RunTogether(tasks);
        EXPECT_EQ(deaths.load(), kShared + kAppended);
        copies[2].reset();
        EXPECT_EQ(deaths.load(), kShared + kAppended) << "nothing dies twice";
    }
}

// Copies are made from one source on several threads at once while other
// copies of it die.
TEST(TIVectorThreads, CopiesAreMadeFromOneSourceWhileOthersDie)
{
    std::atomic<int> deaths{0};
    TIVector<Tracked> source;
    for (int i = 0; i < 100; ++i)
        source.push_back(new Tracked(deaths));
    std::vector<std::unique_ptr<TIVector<Tracked>>> early;
    for (int i = 0; i < 4; ++i)
        early.push_back(std::make_unique<TIVector<Tracked>>(source));
    std::vector<std::function<void()>> tasks;
    for (int i = 0; i < 4; ++i)
    {
        tasks.push_back([&] {
            for (int n = 0; n < 50; ++n)
                TIVector<Tracked> copy(source);
        });
        tasks.push_back([&, i] { early[i].reset(); });
    }
    RunTogether(tasks);
    EXPECT_EQ(deaths.load(), 0) << "the source still holds them";
    source.DestroyAll();
    EXPECT_EQ(deaths.load(), 100);
}

} // namespace
