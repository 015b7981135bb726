// SPDX-License-Identifier: BSL-1.0
// Windows under an EWMH window manager (our test one, helpers/vel_wm): the
// client list, the active window and activation requests, iconified and
// withdrawn windows, and a window manager that went away.
#include "ProcessTestSupport.h"
#include "support/CapturingChannel.h"
#include "support/PosixOnly.h"

#include <velcore/C_ProcessManager.h>

using namespace velcore_test;

namespace {

class ManagedWindows : public XServerTest
{
protected:
    void SetUp() override
    {
        VELCORE_POSIX_ONLY("window managers and their EWMH properties are X11's; Windows manages its own windows");
        XServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_pServer->StartWindowManager());
        m_pClient.reset(new StartedProcess(m_sPath + " One Two"));
        ASSERT_TRUE(WaitForWindows(m_pClient->Pid(), 2));
        const std::vector<HWND> windows = WindowsOf(m_pClient->Pid());
        m_two = windows[0];
        m_one = windows[1];
    }

    bool ForegroundBecomes(HWND window)
    {
        return WaitUntil([&] { return GetForegroundWindow() == window; });
    }

    std::unique_ptr<StartedProcess> m_pClient;
    HWND m_one = nullptr;
    HWND m_two = nullptr;
    const std::string m_sPath = UniqueWindowsProgram();
};

TEST_F(ManagedWindows, ActivationGoesThroughTheWindowManager)
{
    EXPECT_EQ(TextOf(m_two), "Two") << "the stacking list, top-most first";
    EXPECT_EQ(TextOf(m_one), "One");
    EXPECT_EQ(GetForegroundWindow(), nullptr) << "the window manager has activated nothing yet";

    EXPECT_TRUE(SetForegroundWindow(m_one));
    EXPECT_TRUE(ForegroundBecomes(m_one));
    EXPECT_TRUE(WaitUntil([&] { return WindowsOf(m_pClient->Pid()).front() == m_one; })) << "raised by the manager";

    // ShowRunningWindow: from One, through raise and focus, to Two.
    C_ProcessManager manager;
    CapturingChannel::Ptr log = CapturingChannel::Install();
    bool shown = true;
    manager.ShowRunningWindow(FileNamePart(m_sPath).c_str(), m_sPath.c_str(), "exe", "Two", shown);
    EXPECT_TRUE(ForegroundBecomes(m_two));
    EXPECT_FALSE(log->Contains("ProcessManager::ShowRunningWindow(): Unable to force focus.\n"));
}

TEST_F(ManagedWindows, IconifiedWindowStaysListedAndVisibleWithdrawnOneGoes)
{
    ShowWindow(m_one, SW_MINIMIZE);
    EXPECT_TRUE(WaitUntil([&] { return !IsMappedOnServer(m_one); })) << "the manager iconified it";
    EXPECT_TRUE(IsWindowVisible(m_one)) << "a minimised window counts as visible, as on Windows";
    EXPECT_EQ(WindowsOf(m_pClient->Pid()).size(), 2u);

    EXPECT_TRUE(SetForegroundWindow(m_one)) << "activation restores it";
    EXPECT_TRUE(ForegroundBecomes(m_one));
    EXPECT_TRUE(IsMappedOnServer(m_one));

    ShowWindow(m_two, SW_HIDE);
    EXPECT_TRUE(WaitUntil([&] { return WindowsOf(m_pClient->Pid()).size() == 1; }));
    EXPECT_FALSE(IsWindowVisible(m_two));
    ShowWindow(m_two, SW_SHOW);
    EXPECT_TRUE(WaitUntil([&] { return WindowsOf(m_pClient->Pid()).size() == 2; }));
}

TEST_F(ManagedWindows, PropertiesOfAWindowManagerThatEndedAreIgnored)
{
    EXPECT_TRUE(SetForegroundWindow(m_two));
    EXPECT_TRUE(ForegroundBecomes(m_two));
    m_pServer->StopWindowManager();
    // Its lists and active window stay on the root window, but its check
    // window is gone: the root's children and the input focus count again.
    EXPECT_TRUE(WaitUntil([&] { return WindowsOf(m_pClient->Pid()).size() == 2; }));
    EXPECT_TRUE(SetForegroundWindow(m_one));
    EXPECT_EQ(GetForegroundWindow(), m_one) << "set at once, without a manager to ask";
    EXPECT_EQ(WindowsOf(m_pClient->Pid()).front(), m_one);
}

} // namespace
