// SPDX-License-Identifier: BSL-1.0
// The application watcher with its real timer and real processes. The
// watcher is process-wide, so these tests have an executable of their own;
// each one initialises it again, which restarts a stopped timer.
#include "ProcessTestSupport.h"
#include "support/PosixOnly.h"

#include <velcore/C_ApplicationWatcher.h>
#include <velcore/C_ProcessManager.h>

#include <VelCtxt/C_GlobalContext.h>

#include <Poco/File.h>

#include <atomic>
#include <thread>

using namespace velcore_test;
using Clock = std::chrono::steady_clock;

namespace {

C_GlobalContext& Global()
{
    static C_GlobalContext* global = [] {
        auto* context = new C_GlobalContext();
        C_Application tool;
        tool.m_sName = "tool";
        tool.m_sPath = ChildProgram();
        tool.m_sType = "exe";
        context->GetSoftwareData().AddApplication(tool);
        return context;
    }();
    return *global;
}

C_ApplicationWatcher& Watcher()
{
    C_ApplicationWatcher& watcher = C_ApplicationWatcher::GetInstance();
    watcher.Initialize(Global());
    return watcher;
}

bool Registered(const std::string& name, DWORD pid)
{
    std::vector<C_Application> launched;
    Global().GetSoftwareData().GetLaunchedApplicationData(launched);
    for (const C_Application& application : launched)
        if (application.m_sName == name && application.m_uiProcessId == pid)
            return true;
    return false;
}

DWORD EndedPid()
{
    StartedProcess ended(ChildProgram() + " exit 0");
    WaitForSingleObject(ended.Info().hProcess, INFINITE);
    return ended.Pid();
}

// Registers an application that does not run and returns when a tick has
// unregistered it.
Clock::duration TimeToNextTick(C_ApplicationWatcher& watcher, DWORD deadPid)
{
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(watcher.RegisterLaunchedApplication("tool", static_cast<int>(deadPid)));
    EXPECT_TRUE(WaitUntil([&] { return !Registered("tool", deadPid); }, std::chrono::seconds(15)));
    return Clock::now() - start;
}

TEST(ApplicationWatcher, TickUnregistersWhatNoLongerRuns)
{
    C_ApplicationWatcher& watcher = Watcher();
    EXPECT_TRUE(watcher.IsInitialized());

    // Launched as the host does, and registered with the id it got.
    C_ProcessManager manager;
    C_Application application;
    ASSERT_TRUE(watcher.GetApplicationData("tool", application));
    int exitCode = -99;
    manager.LaunchApplication((ChildProgram() + " sleep -1").c_str(), application, 0, exitCode);
    KillAtExit cleanup(application.m_uiProcessId);
    const DWORD running = application.m_uiProcessId;
    ASSERT_TRUE(watcher.RegisterLaunchedApplication("tool", static_cast<int>(running)));
    // An id no process has, although a process of the same executable runs.
    const DWORD unknown = EndedPid();
    ASSERT_TRUE(watcher.RegisterLaunchedApplication("tool", static_cast<int>(unknown)));
    int count = 0;
    watcher.GetNbRunningInstances("tool", count);
    EXPECT_EQ(count, 2);

    EXPECT_TRUE(WaitUntil([&] { return !Registered("tool", unknown); }));
    // Two more ticks (period 1000 ms) leave the running one registered.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(Registered("tool", running));
    EXPECT_TRUE(watcher.IsRunningApplication("tool"));
    EXPECT_TRUE(watcher.IsRunningApplication(""));

    Terminate(running);
    EXPECT_TRUE(WaitUntil([&] { return !watcher.IsRunningApplication("tool"); }))
        << "unregistered at the next tick after its end";
    watcher.GetNbRunningInstances("tool", count);
    EXPECT_EQ(count, 0);
}

// An application whose path is a symbolic link, or a chain of them (as
// Debian's alternatives and versioned interpreters are), stays registered
// while it runs and is unregistered once it ends.
TEST(ApplicationWatcher, ApplicationStartedThroughLinksStaysRegisteredWhileItRuns)
{
    VELCORE_POSIX_ONLY("Windows names a process after its image alone");
    TempDir dir;
    Poco::File(ChildProgram()).linkTo(dir.File("linked"));
    Poco::File(ChildProgram()).linkTo(dir.File("linked-1.2"));
    Poco::File(dir.File("linked-1.2")).linkTo(dir.File("chained")); // chained -> linked-1.2 -> vel_child
    C_ApplicationWatcher& watcher = Watcher();
    watcher.WatchApplications(true);
    C_ProcessManager manager;
    std::vector<C_Application> launched;
    for (const std::string name : {"linked", "chained"})
    {
        C_Application application;
        application.m_sName = name;
        application.m_sPath = dir.File(name);
        application.m_sType = "exe";
        Global().GetSoftwareData().AddApplication(application);
        int exitCode = -99;
        manager.LaunchApplication((application.m_sPath + " sleep -1").c_str(), application, 0, exitCode);
        ASSERT_EQ(exitCode, 0) << name;
        ASSERT_TRUE(watcher.RegisterLaunchedApplication(name, static_cast<int>(application.m_uiProcessId)));
        launched.push_back(application);
    }
    KillAtExit linkedCleanup(launched[0].m_uiProcessId);
    KillAtExit chainedCleanup(launched[1].m_uiProcessId);

    // Ticks have run once an application that does not run is gone: two
    // rounds of them leave the running ones registered.
    const DWORD dead = EndedPid();
    for (int round = 0; round < 2; ++round)
        TimeToNextTick(watcher, dead);
    for (const C_Application& application : launched)
        EXPECT_TRUE(Registered(application.m_sName, application.m_uiProcessId)) << application.m_sName;

    for (const C_Application& application : launched)
    {
        Terminate(application.m_uiProcessId);
        EXPECT_TRUE(WaitUntil([&] { return !watcher.IsRunningApplication(application.m_sName); }))
            << application.m_sName << " is unregistered after its end";
    }
}

TEST(ApplicationWatcher, SlowPaceAfterFastOneIsTwoSeconds)
{
    C_ApplicationWatcher& watcher = Watcher();
    const DWORD dead = EndedPid();

    watcher.WatchApplications(true);
    EXPECT_LT(TimeToNextTick(watcher, dead), std::chrono::milliseconds(1000)) << "50 ms pace";

    // From the fast pace, slow means 2000 ms, counted from the call; a
    // second slow call starts the 2000 ms anew. Either would be under
    // 1500 ms at the 50 ms or the initial 1000 ms pace.
    for (int call = 0; call < 2; ++call)
    {
        watcher.WatchApplications(false);
        const Clock::duration waited = TimeToNextTick(watcher, dead);
        EXPECT_GE(waited, std::chrono::milliseconds(1500)) << "slow call " << call;
    }
}

TEST(ApplicationWatcher, NoTickRunsAfterFinalize)
{
    C_ApplicationWatcher& watcher = Watcher();
    watcher.WatchApplications(true);
    const DWORD dead = EndedPid();
    TimeToNextTick(watcher, dead); // ticks run

    watcher.Finalize();
    EXPECT_TRUE(watcher.IsInitialized()) << "the flag stays";
    ASSERT_TRUE(watcher.RegisterLaunchedApplication("tool", static_cast<int>(dead)));
    std::this_thread::sleep_for(std::chrono::milliseconds(600)); // a dozen periods
    EXPECT_TRUE(Registered("tool", dead));
    EXPECT_TRUE(watcher.IsRunningApplication("tool"));

    // Initialising again restarts the timer.
    watcher.Initialize(Global());
    watcher.WatchApplications(true);
    EXPECT_TRUE(WaitUntil([&] { return !Registered("tool", dead); }));
}

TEST(ApplicationWatcher, InterpreterCallsAndFastTicksInterleaveSafely)
{
    C_ApplicationWatcher& watcher = Watcher();
    watcher.WatchApplications(true);
    StartedProcess alive(ChildProgram() + " sleep -1");
    ASSERT_TRUE(alive.Started());
    ASSERT_TRUE(watcher.RegisterLaunchedApplication("tool", static_cast<int>(alive.Pid())));
    const DWORD dead = EndedPid();

    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i)
        callers.emplace_back([&] {
            for (int round = 0; round < 30; ++round)
            {
                if (!watcher.RegisterLaunchedApplication("tool", static_cast<int>(dead)))
                    ++failures;
                if (!watcher.IsRunningApplication("tool"))
                    ++failures; // the live one is always there
                int count = 0;
                watcher.GetNbRunningInstances("tool", count);
                C_Application application;
                watcher.GetApplicationData("tool", application);
                if (round % 10 == 0)
                    watcher.WatchApplications(true);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(WaitUntil([&] { return !Registered("tool", dead); }));
    EXPECT_TRUE(Registered("tool", alive.Pid()));
    watcher.Finalize();
}

} // namespace
