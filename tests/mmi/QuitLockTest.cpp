// SPDX-License-Identifier: BSL-1.0
#include "mmi/DisplayDouble.h"

#include <velcore/C_ApplicationWatcher.h>
#include <velcore/C_MMIHandler.h>

#include <VelCtxt/C_GlobalContext.h>
#include <VelCtxt/C_SessionContext.h>
#include <VelCtxt/C_SessionData.h>

#include <Poco/Exception.h>
#include <Poco/Process.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace velcore_test;
using Arg = C_MMIHandlerMessageArg;

// The watcher runs over one global context for the whole test program, and
// is stopped before that context goes.
C_GlobalContext g_oGlobal;

class WatcherEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        C_Application sleeper;
        sleeper.m_sName = "sleeper";
        sleeper.m_sPath = VEL_CHILD_PROGRAM;
        g_oGlobal.GetSoftwareData().AddApplication(sleeper);
        C_ApplicationWatcher::GetInstance().Initialize(g_oGlobal);
    }
    void TearDown() override { C_ApplicationWatcher::GetInstance().Finalize(); }
};

const ::testing::Environment* const g_pWatcher = ::testing::AddGlobalTestEnvironment(new WatcherEnvironment());

// A real child process that sleeps for a minute, killed and waited for at
// the latest when the object goes.
class Sleeper
{
public:
    Sleeper()
    {
        try
        {
            m_pHandle = std::make_unique<Poco::ProcessHandle>(
                Poco::Process::launch(VEL_CHILD_PROGRAM, {"sleep", "60000"}));
        }
        catch (const Poco::Exception&)
        {
        }
    }
    ~Sleeper() { End(); }
    int Pid() const { return m_pHandle ? static_cast<int>(m_pHandle->id()) : 0; }
    void End()
    {
        if (!m_pHandle)
            return;
        const Poco::Process::PID pid = m_pHandle->id();
        Poco::Process::kill(*m_pHandle);
#if defined(_WIN32)
        // Poco closes the Windows handle of a process it killed: wait by id.
        for (int i = 0; i < 1000 && Poco::Process::isRunning(pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
#else
        static_cast<void>(pid);
        m_pHandle->wait();
#endif
        m_pHandle.reset();
    }

private:
    std::unique_ptr<Poco::ProcessHandle> m_pHandle;
};

std::vector<std::string> Messages(const DisplayDouble& display)
{
    std::vector<std::string> messages;
    for (const ShownMessage& message : display.Messages())
        messages.push_back(message.m_sTitle + " " + message.m_sMessage + " " + std::to_string(message.m_iButtons));
    return messages;
}

TEST(QuitWithLock, RefusedWhileALaunchedApplicationRunsAskedOnceItEnded)
{
    C_ApplicationWatcher& watcher = C_ApplicationWatcher::GetInstance();
    Sleeper sleeper;
    ASSERT_GT(sleeper.Pid(), 0);
    ASSERT_TRUE(watcher.RegisterLaunchedApplication("sleeper", sleeper.Pid()));

    C_MMIHandler handler;
    C_SessionContext session("S1");
    C_SessionData options;
    options.setLockQuitOnRunningApp(true);
    options.setConfirmOnQuit(true);
    C_ViewData view("MAIN");
    DisplayDouble display;

    // The watcher's ticks leave the running application registered.
    EXPECT_FALSE(handler.onQuit_confirm(session, options, view));
    EXPECT_EQ(Messages(display), std::vector<std::string>{"@P10-PORTAL @P144-PORTAL 0"});
    EXPECT_TRUE(watcher.IsRunningApplication("sleeper"));

    // Once it has ended, a tick at the fast pace unregisters it and the quit
    // goes on to the confirmation.
    sleeper.End();
    bool allowed = false;
    for (int attempt = 0; attempt < 25 && !allowed; ++attempt)
        allowed = handler.onQuit_confirm(session, options, view);
    EXPECT_TRUE(allowed);
    EXPECT_FALSE(watcher.IsRunningApplication(""));
    const std::vector<std::string> messages = Messages(display);
    EXPECT_EQ(messages.back(), "@P31-ENGINE @P32-ENGINE 2");
    for (const ShownMessage& message : display.Messages())
    {
        EXPECT_EQ(message.m_sSessionName, "S1");
        EXPECT_EQ(message.m_sView, "MAIN");
        EXPECT_EQ(message.m_iStyle, 1);
    }

    // Without the lock option the running application does not matter.
    Sleeper other;
    ASSERT_TRUE(watcher.RegisterLaunchedApplication("sleeper", other.Pid()));
    options.setLockQuitOnRunningApp(false);
    options.setConfirmOnQuit(false);
    EXPECT_TRUE(handler.onQuit_confirm(session, options, view));
    EXPECT_EQ(Messages(display).size(), messages.size());
}

} // namespace
