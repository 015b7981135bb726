// SPDX-License-Identifier: BSL-1.0
// The Windows window API of the POSIX layer, on a real X server (Xvfb)
// without a window manager, with windows of a real client process.
#include "ProcessTestSupport.h"
#include "support/PosixOnly.h"

#include <atomic>
#include <set>
#include <thread>

using namespace velcore_test;

namespace {

// Opens titled windows from a client process on a test X server and checks how they are listed,
// named, shown, focused and waited for. Most tests call Open, which starts the client, waits until
// the expected number of windows is there and returns them top-most first. The client is kept in
// the fixture, so Pid and WindowsOf always refer to the one opened last. The order of the handles
// matters: the window named last on the command line comes first in the list.
class Windows : public XServerTest
{
protected:
    void SetUp() override
    {
        VELCORE_POSIX_ONLY("these test our X11 layer (EWMH and XRes properties, Latin-1 names, its thread ids); "
                           "ProcessManagerWindowsTest runs on the Windows desktop");
        XServerTest::SetUp();
    }
    // Starts vel_windows with the arguments and waits for count windows.
    std::vector<HWND> Open(const std::string& arguments, std::size_t count)
    {
        // The new client starts before reset destroys the one it replaces, so both may exist for a
        // moment. Windows are looked up by process id, which keeps them apart.
        m_pClient.reset(new StartedProcess(WindowsProgram() + " " + arguments));
        // EXPECT is used because ASSERT cannot leave a function that returns a value; callers
        // check the number of windows before they index.
        EXPECT_TRUE(m_pClient->Started());
        EXPECT_TRUE(WaitForWindows(m_pClient->Pid(), count)) << arguments;
        return WindowsOf(m_pClient->Pid());
    }
    // Valid only after Open, which sets the client.
    DWORD Pid() const { return m_pClient->Pid(); }

    std::unique_ptr<StartedProcess> m_pClient;
};

std::vector<std::string> Texts(const std::vector<HWND>& windows)
{
    std::vector<std::string> texts;
    for (HWND window : windows)
        texts.push_back(TextOf(window));
    return texts;
}

TEST_F(Windows, EnumeratesTopMostFirstWithProcessAndText)
{
    // The quoted empty argument asks for a window without a title, which must still be listed.
    // Windows opened later lie on top, so the order is reversed.
    const std::vector<HWND> windows = Open("Alpha Beta \"\"", 3);
    EXPECT_EQ(Texts(windows), (std::vector<std::string>{"", "Beta", "Alpha"}));
    for (HWND window : windows)
    {
        DWORD pid = 0;
        EXPECT_EQ(GetWindowThreadProcessId(window, &pid), Pid()) << "the main thread: its id is the process id";
        EXPECT_EQ(pid, Pid());
        EXPECT_TRUE(IsWindowVisible(window));
    }
}

TEST_F(Windows, ProcessOfAClientWithoutPidComesFromTheServer)
{
    // The client does not state its process id on the window, so the layer has to get it from the
    // server.
    const std::vector<HWND> windows = Open("--no-pid NoPid", 1);
    ASSERT_EQ(windows.size(), 1u) << "found through the X-Resource extension";
    DWORD pid = 0;
    GetWindowThreadProcessId(windows[0], &pid);
    EXPECT_EQ(pid, Pid());
}

TEST_F(Windows, TitleComesFromEitherNameInTheCallersEncoding)
{
    // The title has to be found whichever of the two ways the client set it.
    for (const char* option : {"", "--wm-name-only"})
    {
        // The command line is ANSI: the title "Grüße" in Windows-1252.
        const std::vector<HWND> windows = Open(std::string(option) + " \"Gr\xFC\xDF" "e\"", 1);
        ASSERT_EQ(windows.size(), 1u) << option;
        wchar_t wide[16];
        // The result counts characters without the terminating zero, and the umlaut and the sharp
        // s count as one each.
        EXPECT_EQ(GetWindowTextW(windows[0], wide, 16), 5) << option;
        EXPECT_EQ(std::wstring(wide), L"Gr\u00FC\u00DF" L"e") << option;
        char narrow[16];
        EXPECT_EQ(GetWindowTextA(windows[0], narrow, 16), 5) << option;
        // The literal is split because a hexadecimal escape would otherwise take the following e
        // as another digit.
        EXPECT_EQ(std::string(narrow), "Gr\xFC\xDF" "e") << "Windows-1252, " << option;
        // A buffer of 4 has room for 3 characters and the terminating zero, so the title is cut to
        // its first three.
        EXPECT_EQ(GetWindowTextA(windows[0], narrow, 4), 3) << "cut at characters";
        EXPECT_EQ(std::string(narrow), "Gr\xFC");
        EXPECT_EQ(GetWindowTextW(windows[0], wide, 4), 3);
        EXPECT_EQ(std::wstring(wide), L"Gr\u00FC");
    }
}

TEST_F(Windows, HiddenWindowIsNeitherVisibleNorListed)
{
    const std::vector<HWND> windows = Open("Shown Hidden", 2);
    ASSERT_EQ(windows.size(), 2u);
    // The list is top-most first, so index 0 is the window named last, "Hidden".
    HWND hidden = windows[0];
    // ShowWindow returns whether the window was visible before, not whether the call worked.
    EXPECT_TRUE(ShowWindow(hidden, SW_HIDE)) << "it was visible";
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(Texts(WindowsOf(Pid())), std::vector<std::string>{"Shown"});
    EXPECT_FALSE(ShowWindow(hidden, SW_SHOW)) << "it was hidden";
    EXPECT_TRUE(IsWindowVisible(hidden));
    EXPECT_EQ(WindowsOf(Pid()).size(), 2u);
}

TEST_F(Windows, ForegroundFollowsFocusAndRaise)
{
    const std::vector<HWND> windows = Open("Alpha Beta", 2);
    ASSERT_EQ(windows.size(), 2u);
    HWND beta = windows[0];
    HWND alpha = windows[1];
    EXPECT_EQ(GetForegroundWindow(), nullptr) << "no window has the focus yet";

    EXPECT_TRUE(SetForegroundWindow(alpha));
    EXPECT_EQ(GetForegroundWindow(), alpha);
    EXPECT_EQ(WindowsOf(Pid()).front(), alpha) << "raised to the top";

    // SetFocus returns the window that had the focus before, here alpha from the call above.
    // Raising is asked for separately below.
    EXPECT_EQ(SetFocus(beta), alpha) << "the previous focus";
    EXPECT_EQ(GetForegroundWindow(), beta);
    EXPECT_TRUE(BringWindowToTop(beta));
    EXPECT_EQ(WindowsOf(Pid()).front(), beta);

    ShowWindow(alpha, SW_HIDE);
    // Both calls must refuse the hidden window and leave the focus where it was, which the last
    // check confirms.
    EXPECT_EQ(SetFocus(alpha), nullptr) << "a hidden window takes no focus";
    EXPECT_FALSE(SetForegroundWindow(alpha));
    EXPECT_EQ(GetForegroundWindow(), beta);
}

TEST_F(Windows, UnknownWindowsAndThreadsAreRefused)
{
    // A made-up id that belongs to none of the test's windows.
    HWND none = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7ffffff0));
    // The text and the process id start out non-empty, so the checks show that a failed call
    // clears them.
    char text[8] = "x";
    DWORD pid = 1;
    EXPECT_EQ(GetWindowThreadProcessId(none, &pid), 0u);
    EXPECT_EQ(pid, 0u);
    EXPECT_EQ(GetWindowTextA(none, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(IsWindowVisible(none));
    EXPECT_FALSE(SetForegroundWindow(none));
    EXPECT_FALSE(BringWindowToTop(none));
    // The code is that of the last call, BringWindowToTop.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

    const std::vector<HWND> windows = Open("Peer", 1);
    ASSERT_EQ(windows.size(), 1u);
    // The process id is optional; null asks for the thread id alone.
    const DWORD peer = GetWindowThreadProcessId(windows[0], nullptr);
    EXPECT_TRUE(AttachThreadInput(GetCurrentThreadId(), peer, TRUE));
    EXPECT_TRUE(AttachThreadInput(GetCurrentThreadId(), peer, FALSE));
    // A thread cannot be attached to itself, and 0 is no thread.
    EXPECT_FALSE(AttachThreadInput(peer, peer, TRUE));
    EXPECT_FALSE(AttachThreadInput(GetCurrentThreadId(), 0, TRUE));
}

TEST_F(Windows, WaitForInputIdleWaitsForTheFirstWindow)
{
    StartedProcess late(WindowsProgram() + " --delay 300 Late");
    ASSERT_TRUE(late.Started());
    // The wait has to outlast the client's delay of 300 and end with its first window, long before
    // the limit.
    EXPECT_EQ(WaitForInputIdle(late.Info().hProcess, 10000), 0u);
    EXPECT_EQ(WindowsOf(late.Pid()).size(), 1u);

    StartedProcess windowless(ChildProgram() + " sleep -1");
    // This child stays alive but opens nothing, so the limit runs out.
    EXPECT_EQ(WaitForInputIdle(windowless.Info().hProcess, 200), WAIT_TIMEOUT);
    // The child ends during the wait, which must then fail at once instead of using up its ten
    // seconds.
    StartedProcess ending(ChildProgram() + " exit 0 100");
    EXPECT_EQ(WaitForInputIdle(ending.Info().hProcess, 10000), WAIT_FAILED) << "it ended without a window";
}

TEST_F(Windows, ThreadsShareTheConnectionSafely)
{
    const std::vector<HWND> windows = Open("One Two Three", 3);
    ASSERT_EQ(windows.size(), 3u);
    const std::set<std::wstring> titles = {L"One", L"Two", L"Three"};
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    // Four threads list the windows and read their titles while this one keeps changing focus and
    // order, all over one connection.
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            for (int round = 0; round < 40; ++round)
                for (HWND window : WindowsOf(Pid()))
                {
                    wchar_t text[32];
                    GetWindowTextW(window, text, 32);
                    // Raising a window never changes its title or hides it, so any other text or
                    // an invisible window means that replies got mixed up.
                    if (!titles.count(text) || !IsWindowVisible(window))
                        ++wrong;
                }
        });
    // The remainder goes through the three windows in turn: 0, 1, 2, 0 and so on.
    for (int round = 0; round < 40; ++round)
        SetForegroundWindow(windows[static_cast<std::size_t>(round) % windows.size()]);
    // The count is final only when all readers are done.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
