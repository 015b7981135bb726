// SPDX-License-Identifier: BSL-1.0
// The application watcher before Initialize: its own executable, since
// initialising is for the life of the process.
#include <velcore/C_ApplicationWatcher.h>

#include <VelCtxt/C_Application.h>

#include <gtest/gtest.h>

namespace {

TEST(ApplicationWatcherUninitialized, AnswersNothingBeforeInitialize)
{
    C_ApplicationWatcher& watcher = C_ApplicationWatcher::GetInstance();
    EXPECT_EQ(&watcher, &C_ApplicationWatcher::GetInstance());
    EXPECT_FALSE(watcher.IsInitialized());
    EXPECT_FALSE(watcher.IsRunningApplication(""));
    EXPECT_FALSE(watcher.IsRunningApplication("tool"));
    int count = 5;
    watcher.GetNbRunningInstances("tool", count);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(watcher.RegisterLaunchedApplication("tool", 1));
    C_Application application;
    EXPECT_FALSE(watcher.GetApplicationData("tool", application));
    // Pace changes and Finalize before Initialize are harmless.
    watcher.WatchApplications(true);
    watcher.WatchApplications(false);
    watcher.Finalize();
    EXPECT_FALSE(watcher.IsInitialized());
}

} // namespace
