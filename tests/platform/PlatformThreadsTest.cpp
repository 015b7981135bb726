// SPDX-License-Identifier: BSL-1.0
#include "support/CapturingChannel.h"

#include <DebugStream/DebugStream.h>
#include <VelCtxt/C_SoftwareData.h>
#include <VelSssPrx/C_SessionManagerMediator.h>
#include <win32/win32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using velcore_test::CapturingChannel;

TEST(PlatformThreads, DebugStreamLinesOfThreadsNeverMix)
{
    auto channel = CapturingChannel::Install();
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // The threads use one stream name and build each line from several pieces, so an
            // unfinished line must not pick up pieces of another thread.
            DebugStream& stream = DebugStream::acqFlux(".\\src\\Shared");
            for (int i = 0; i < kLines; ++i)
                stream << "thread " << t << " line " << i << " end" << dbgstrm_endl;
        });
    for (auto& thread : threads)
        thread.join();

    const auto texts = channel->TextsFrom(".\\src\\Shared");
    // 4 threads of 200 lines make 800; a lost or split line would change this number.
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; i += 37)
            EXPECT_EQ(channel->Count("thread " + std::to_string(t) + " line " + std::to_string(i) + " end"), 1u);
}

TEST(PlatformThreads, MediatorServesSeveralThreadsAtOnce)
{
    C_SessionManagerMediator& mediator = C_SessionManagerMediator::GetInstance();
    // The mediator is one shared instance, so it is emptied before and after the test to keep
    // sessions from leaking between tests.
    mediator.Clear();
    // Set before the threads start, so the readers find valid values from their first round on.
    mediator.SetSession("S2", 2, "Second", 7);
    std::atomic<bool> stop{false};
    std::atomic<int> inconsistent{0};

    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
        {
            // An odd i writes state 2 and "Second", an even one 3 and "Zweite". A reader seeing
            // anything else has caught a half-done change.
            mediator.SetSessionState("S2", i % 2 ? 2 : 3);
            mediator.SetSessionLabel("S2", i % 2 ? "Second" : "Zweite");
            // Sessions S3 to S7 are written over and over while the readers look up S2, whose
            // parent tree id must stay 7.
            mediator.SetSession("S" + std::to_string(3 + i % 5), 2, "x", i);
        }
        stop = true;
    });
    auto reader = [&] {
        while (!stop)
        {
            // State and label come from separate calls and may stem from different writer rounds,
            // so each is checked by itself and never as a pair.
            const auto state = mediator.GetSessionState("S1", "S2");
            if (state != 2 && state != 3)
                ++inconsistent;
            std::string label;
            mediator.GetSessionLabel("S1", "S2", label);
            if (label != "Second" && label != "Zweite")
                ++inconsistent;
            if (mediator.GetParentTreeId("S2") != 7)
                ++inconsistent;
        }
    };
    std::thread reader1(reader), reader2(reader);
    writer.join();
    reader1.join();
    reader2.join();
    EXPECT_EQ(inconsistent, 0);
    EXPECT_EQ(mediator.GetSessionState("S1", "nobody"), 0);
    mediator.Clear();
}

TEST(PlatformThreads, SoftwareRegisterLosesNoInstance)
{
    C_SoftwareData software;
    C_Application tool;
    tool.m_sName = "tool";
    // The application must be known before the threads register instances of it.
    software.AddApplication(tool);
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            // The ids of the threads do not overlap: 0 to 499, 500 to 999 and 1000 to 1499.
            for (int i = 0; i < kPerThread; ++i)
                software.RegisterLaunchedApplication("tool", t * kPerThread + i);
            for (int i = 0; i < kPerThread; i += 2)
                software.UnregisterLaunchedApplication("tool", t * kPerThread + i);
        });
    // Reads the list while it changes. Its content varies with timing, so it is not checked.
    std::thread observer([&] {
        std::vector<C_Application> list;
        for (int i = 0; i < 200; ++i)
            software.GetLaunchedApplicationData(list);
    });
    for (auto& thread : threads)
        thread.join();
    observer.join();
    int count = 0;
    ASSERT_TRUE(software.GetNbRunningInstances("tool", count));
    // Each thread registers 500 and removes the 250 with an even i, which leaves 3 * 250 = 750.
    EXPECT_EQ(count, 3 * kPerThread / 2);
}

// A handle closed on one thread while another thread is inside a call on it:
// the call finishes on a live object (the sanitizers, or a crash of the
// default build, tell otherwise) and later calls are refused.
TEST(PlatformThreads, AHandleClosedDuringACallOnItKeepsItsObjectUntilTheCallEnds)
{
    // Whether the close falls inside a call depends on timing, so many rounds are run.
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round)
    {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
        ASSERT_NE(mutex, nullptr);
        std::atomic<bool> started{false};
        std::thread user([&] {
            started = true;
            // Not the owner: each call fails, but it reaches the mutex.
            while (ReleaseMutex(mutex) || GetLastError() != ERROR_INVALID_HANDLE)
            {
            }
        });
        // Closing waits until the other thread is running, which makes an overlap with its calls
        // likely.
        while (!started)
            std::this_thread::yield();
        ASSERT_TRUE(CloseHandle(mutex));
        // The loop over there ends when the handle is reported invalid, so this join would hang if
        // closing did not invalidate it.
        user.join();
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

} // namespace
