// SPDX-License-Identifier: BSL-1.0
// The process manager's window searches and foreground handling on a real
// X server (Xvfb) without a window manager.
#include "ProcessTestSupport.h"
#include "RunningAnswer.h"
#include "support/CapturingChannel.h"
#include "support/PosixOnly.h"

#include <velcore/C_ProcessManager.h>

#include <VelCtxt/C_Application.h>

#include <Poco/File.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace velcore_test;

namespace {

// Reaches the protected window search.
class SearchingManager : public C_ProcessManager
{
public:
    using C_ProcessManager::GetWindowInfo;
};

class ProcessManagerWindows : public XServerTest
{
protected:
    std::vector<HWND> Open(const std::string& program, const std::string& arguments, std::size_t count)
    {
        m_clients.emplace_back(new StartedProcess(program + " " + arguments));
        EXPECT_TRUE(m_clients.back()->Started());
        EXPECT_TRUE(WaitForWindows(m_clients.back()->Pid(), count)) << arguments;
        return WindowsOf(m_clients.back()->Pid());
    }
    const StartedProcess& Client() const { return *m_clients.back(); }
    // The window of the list that has the title (null for none): under Wine
    // the order of the list may settle a moment after the windows show.
    static HWND Titled(const std::vector<HWND>& windows, const std::string& title)
    {
        for (HWND window : windows)
            if (TextOf(window) == title)
                return window;
        return nullptr;
    }
    // Windows may hand the foreground over a moment after the call.
    static bool ForegroundBecomes(HWND window)
    {
        return WaitUntil([&] { return GetForegroundWindow() == window; }, std::chrono::milliseconds(5000));
    }

    std::vector<std::unique_ptr<StartedProcess>> m_clients;
    SearchingManager m_manager;
    const std::string m_sPath = UniqueWindowsProgram();
    const std::string m_sName = FileNamePart(m_sPath);
};

TEST_F(ProcessManagerWindows, FindsTheProcessWindowByTitlePrefix)
{
    const std::vector<HWND> windows = Open(m_sPath, "\"Alpha Tool\" \"Beta Tool\"", 2);
    std::string upper = m_sName;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct S_Case
    {
        std::string m_sName;
        const char* m_pTitle;
        bool m_bVisible;
    } const cases[] = {
        {m_sName, "Beta", true},
        {upper, "Alpha Tool", true}, // the name in any case
        {m_sName, "Gamma", false},
        {m_sName, "alpha", false}, // the prefix is case-sensitive
        {"nobody", "No such window", false},
    };
    for (const S_Case& search : cases)
    {
        bool visible = !search.m_bVisible;
        EXPECT_EQ(m_manager.IsWindowVisible(search.m_sName.c_str(), m_sPath.c_str(), "exe", search.m_pTitle, visible),
                  search.m_bVisible)
            << search.m_sName << " " << search.m_pTitle;
        EXPECT_EQ(visible, search.m_bVisible) << search.m_sName << " " << search.m_pTitle;
    }

    tagWNDINFO record{};
    ASSERT_TRUE(m_manager.GetWindowInfo(m_sName.c_str(), m_sPath.c_str(), "exe", "Alpha", &record));
    EXPECT_EQ(record.dwProcessId, Client().Pid());
    EXPECT_EQ(TextOf(record.hWnd), "Alpha Tool");
    EXPECT_EQ(record.pTitle, nullptr) << "the copies are freed";
    EXPECT_EQ(record.pPath, nullptr);

    // Hidden, the window is no longer visible.
    HWND alpha = Titled(windows, "Alpha Tool");
    ASSERT_NE(alpha, nullptr);
    ShowWindow(alpha, SW_HIDE);
    // Windows hides another process's window a moment later.
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(alpha); }));
    bool visible = true;
    EXPECT_FALSE(m_manager.IsWindowVisible(m_sName.c_str(), m_sPath.c_str(), "exe", "Alpha", visible));
    EXPECT_FALSE(visible);
}

TEST_F(ProcessManagerWindows, WithoutTitleAnEmptyFirstWindowGivesWayToTheNext)
{
    // Windows are enumerated top-most first: the last argument comes first.
    struct S_Case
    {
        const char* m_pArguments;
        std::size_t m_uiCount;
        const char* m_pFound;
    } const cases[] = {
        {"Main \"\"", 2, "Main"},      // the first has no text: the second
        {"\"\" Other \"\"", 3, "Other"}, // the second, whatever comes after
        {"First Second", 2, "Second"}, // the first has a text: the first
#if !defined(_WIN32) // a Windows process also owns hidden windows with a text (its input method's): one of them
        {"\"\"", 1, ""},               // only an empty one: that one
#endif
    };
    for (const S_Case& search : cases)
    {
        Open(m_sPath, search.m_pArguments, search.m_uiCount);
        tagWNDINFO record{};
        ASSERT_TRUE(m_manager.GetWindowInfo(m_sName.c_str(), m_sPath.c_str(), "exe", nullptr, &record))
            << search.m_pArguments;
        EXPECT_EQ(TextOf(record.hWnd), search.m_pFound) << search.m_pArguments;
        m_clients.clear();
        WaitUntil([&] { return WindowsOf(record.dwProcessId).empty(); });
    }
}

TEST_F(ProcessManagerWindows, ShowRunningWindowAndForceForegroundChangeTheActiveWindow)
{
    const std::vector<HWND> windows = Open(m_sPath, "Alpha Beta", 2);
    ASSERT_EQ(windows.size(), 2u);
    HWND beta = Titled(windows, "Beta");
    HWND alpha = Titled(windows, "Alpha");
    ASSERT_NE(beta, nullptr);
    ASSERT_NE(alpha, nullptr);
    CapturingChannel::Ptr log = CapturingChannel::Install();
    const std::string unable = "ProcessManager::ShowRunningWindow(): Unable to force focus.\n";
    bool shown = true;

    // Without a window manager nothing was in front: the window comes
    // forward, but no previous one is returned, so the manager reports that
    // it could not force focus. Windows always has a window in front (the
    // desktop's, at least): the focus is forced from it.
#if !defined(_WIN32)
    ASSERT_EQ(GetForegroundWindow(), nullptr);
#endif
    const std::size_t failedBefore = GetForegroundWindow() == nullptr ? 1 : 0;
    m_manager.ShowRunningWindow(m_sName.c_str(), m_sPath.c_str(), "exe", "Alpha", shown);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(ForegroundBecomes(alpha));
    EXPECT_EQ(log->Count(unable), failedBefore);

    m_manager.ShowRunningWindow(m_sName.c_str(), m_sPath.c_str(), "exe", "Beta", shown);
    EXPECT_TRUE(ForegroundBecomes(beta));
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<HWND> now = WindowsOf(Client().Pid());
        return !now.empty() && now.front() == beta;
    })) << "brought to the top";
    EXPECT_EQ(log->Count(unable), failedBefore) << "forced from Alpha";

    m_manager.ShowRunningWindow(m_sName.c_str(), m_sPath.c_str(), "exe", "Beta", shown);
    EXPECT_EQ(log->Count(unable), failedBefore + 1) << "already in front";

    EXPECT_EQ(m_manager.ForceForegroundWindow(alpha), beta);
    EXPECT_TRUE(ForegroundBecomes(alpha));
    EXPECT_EQ(m_manager.ForceForegroundWindow(alpha), nullptr) << "already in front";

#if !defined(_WIN32) // Windows' SetFocus acts on the windows of the calling thread only
    // The process's first window is the top-most: Alpha, now raised. Give
    // the focus alone to Beta, then bring the process's window forward.
    SetFocus(beta);
    EXPECT_EQ(m_manager.ForceForegroundProcessWindow(Client().Info().hProcess), beta);
    EXPECT_EQ(GetForegroundWindow(), alpha);
#endif
}

TEST_F(ProcessManagerWindows, ShowModeOneBringsTheLaunchedWindowForward)
{
    C_Application application;
    application.m_sName = m_sName;
    application.m_sPath = m_sPath;
    application.m_sTitle = "First";
    application.m_iShowMode = 1;
    int exitCode = -99;
    m_manager.LaunchApplication((m_sPath + " --delay 200 First Second").c_str(), application, 0, exitCode);
    KillAtExit cleanup(application.m_uiProcessId);
    EXPECT_EQ(exitCode, 0);
    // The windows exist once the launch returns; the foreground may reach
    // First a moment later. Second lies on top, so First in front was
    // brought there by the launch.
    HWND first = nullptr;
    for (HWND window : WindowsOf(application.m_uiProcessId))
        if (TextOf(window) == "First")
            first = window;
    ASSERT_NE(first, nullptr) << "WaitForInputIdle waited for the windows";
    EXPECT_TRUE(ForegroundBecomes(first)) << "ShowRunningWindow raised it, in front of " << TextOf(GetForegroundWindow());
}

// The window searches find a program started through a symbolic link by
// the link's name, as the host names it.
TEST_F(ProcessManagerWindows, WindowOfAProgramStartedThroughALinkIsFoundByTheLinkName)
{
    VELCORE_POSIX_ONLY("Windows names a process after its image alone");
    TempDir dir;
    const std::string link = dir.File(m_sName + "_link");
    Poco::File(m_sPath).linkTo(link);
    const std::string linkName = FileNamePart(link);
    const std::vector<HWND> windows = Open(link, "Linked", 1);
    ASSERT_EQ(windows.size(), 1u);

    bool visible = false;
    EXPECT_TRUE(m_manager.IsWindowVisible(linkName.c_str(), link.c_str(), "exe", "Linked", visible));
    EXPECT_TRUE(visible);
    bool shown = true;
    m_manager.ShowRunningWindow(linkName.c_str(), link.c_str(), "exe", "Linked", shown);
    EXPECT_TRUE(ForegroundBecomes(windows[0]));
}

// With a display, a shell that may show an error box would show one for a
// program it cannot start and block until someone closes it; a host that
// nobody watches would wait for ever. The launch must fail at once.
TEST_F(ProcessManagerWindows, ALaunchThatCannotStartFailsAtOnceWithADisplay)
{
    struct S_Outcome
    {
        std::mutex m_mutex;
        std::condition_variable m_done;
        bool m_bReturned = false;
        int m_iExitCode = 0;
    };
    // Shared with the launching thread, which is left behind if it blocks.
    auto outcome = std::make_shared<S_Outcome>();
    const auto started = std::chrono::steady_clock::now();
    std::thread([outcome] {
        C_ProcessManager manager;
        C_Application application;
        application.m_sName = "velcore_no_such_program_x";
        int exitCode = 0;
        manager.LaunchApplication("velcore_no_such_program_x", application, 1000, exitCode);
        std::lock_guard<std::mutex> lock(outcome->m_mutex);
        outcome->m_bReturned = true;
        outcome->m_iExitCode = exitCode;
        outcome->m_done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(outcome->m_mutex);
    ASSERT_TRUE(outcome->m_done.wait_for(lock, std::chrono::seconds(10), [&] { return outcome->m_bReturned; }))
        << "the launch still blocks after 10 s (an error box?)";
    EXPECT_EQ(outcome->m_iExitCode, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST_F(ProcessManagerWindows, SixteenBitApplicationRunsByItsWindowInTheVirtualDosMachine)
{
    const std::vector<HWND> windows = Open(NtvdmProgram(), "\"Legacy Tool\"", 1);
    ASSERT_EQ(windows.size(), 1u);
    const DWORD vdm = Client().Pid();
    const char* path = "C:\\legacy\\LEGACY.EXE";
    struct S_Case
    {
        const char* m_pTitle;
        DWORD m_dwPid;
        bool m_bRunning;
    } const cases[] = {
        {"Legacy", vdm, true},
        {"Legacy", vdm + 100000, false}, // a window of another process
        {"Other", vdm, false},
    };
    for (const S_Case& check : cases)
    {
        bool running = !check.m_bRunning;
        EXPECT_TRUE(m_manager.IsProcessRunning("LEGACY", path, "16bits", check.m_pTitle, running, check.m_dwPid));
        EXPECT_EQ(running, check.m_bRunning) << check.m_pTitle << " " << check.m_dwPid;
    }

    CapturingChannel::Ptr log = CapturingChannel::Install();
    bool running = false;
    m_manager.IsProcessRunning("LEGACY", path, "16bits", "Legacy", running, vdm);
    EXPECT_TRUE(log->Contains("ProcessManager::IsProcessRunning = Find NTVDM | File name=ntvdm.exe\n"));
    EXPECT_TRUE(log->Contains(
        "ProcessManagement::Is16bitsModuleRunningEx(pModuleName='LEGACY', pModuleName='Legacy', pIsRunning=0)\n"));
    EXPECT_TRUE(log->Contains("Enum16BitsWindowsProc | Legacy=Legacy Tool ?"));
    EXPECT_TRUE(log->Contains("Enum16BitsWindowsProc | Find ! \n"));

    // No process is named after the module: the search falls back to the
    // title alone, as the virtual DOS machine exists.
    bool visible = false;
    EXPECT_TRUE(m_manager.IsWindowVisible("LEGACY", path, "16bits", "Legacy", visible));
    EXPECT_TRUE(visible);
    // Its 16-bit tasks: none here, whatever the width. A 32-bit process
    // resolves the system's VDMEnumTaskWOWEx and asks it (on Windows); Wine
    // exports the name but implements none of it, so the library does not
    // call it there; a 64-bit process has no 16-bit tasks to ask for.
    const std::vector<std::string> texts = log->Texts();
    const auto anyStartsWith = [&](const std::string& prefix) {
        for (const std::string& text : texts)
            if (text.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    EXPECT_FALSE(anyStartsWith("Check16BitsProcesses(module= "));
    const std::string notAvailable = "VDMEnumTaskWOWEx is not available";
    const std::string notUnderWine = "VDMEnumTaskWOWEx is not implemented under Wine: no 16-bit tasks are enumerated.\n";
#if defined(_WIN64)
    EXPECT_TRUE(log->Contains(notAvailable + " in a 64-bit process: no 16-bit tasks are enumerated.\n"));
#elif defined(_WIN32)
    HMODULE vdmdbg = LoadLibraryExW(L"vdmdbg.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    ASSERT_NE(vdmdbg, nullptr);
    EXPECT_NE(GetProcAddress(vdmdbg, "VDMEnumTaskWOWEx"), nullptr) << "a 32-bit process finds the entry";
    FreeLibrary(vdmdbg);
    EXPECT_FALSE(anyStartsWith(notAvailable));
    const bool underWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    EXPECT_EQ(log->Contains(notUnderWine), underWine);
#else
    EXPECT_FALSE(anyStartsWith(notAvailable));
    EXPECT_FALSE(log->Contains(notUnderWine));
#endif
    bool shown = true;
    m_manager.ShowRunningWindow("LEGACY", path, "16bits", "Legacy", shown);
    EXPECT_TRUE(ForegroundBecomes(windows[0]));
}

// Without its class stream's lines the manager may answer from the process
// of the id alone; through a virtual DOS machine too the answer and what
// reaches the log stay the walk's. The 16-bit search finds a window by title
// whatever its process: it counts only while a virtual DOS machine runs.
TEST_F(ProcessManagerWindows, RunningCheckWithoutItsLinesGivesTheWalksAnswerThroughTheVirtualDosMachine)
{
    ASSERT_EQ(Open(m_sPath, "\"Solo Tool\"", 1).size(), 1u);
    const DWORD solo = Client().Pid();
    const char* legacy = "C:\\legacy\\LEGACY.EXE";
    StartedProcess ended(ChildProgram() + " exit 0");
    ASSERT_EQ(WaitForSingleObject(ended.Info().hProcess, 10000), WAIT_OBJECT_0);
    // False, unless another test runs a virtual DOS machine meanwhile.
    const std::optional<bool> noMachine;
    const S_RunningQuestion withoutMachine[] = {
        {"a window of the process, no machine", "LEGACY", legacy, "Solo", solo, noMachine},
        {"the process by its name", m_sName.c_str(), m_sPath.c_str(), "Solo", solo, true},
        {"any first window, no machine", "LEGACY", legacy, "", solo, noMachine},
    };
    for (const S_RunningQuestion& question : withoutMachine)
        ExpectTheWalksAnswer(m_manager, question);

    ASSERT_EQ(Open(NtvdmProgram(), "\"Legacy Tool\"", 1).size(), 1u);
    const DWORD vdm = Client().Pid();
    const S_RunningQuestion withMachine[] = {
        {"the machine's window", "LEGACY", legacy, "Legacy", vdm, true},
        {"the machine's window, another id", "LEGACY", legacy, "Legacy", vdm + 100000, false},
        {"another title", "LEGACY", legacy, "Other", vdm, false},
        {"the machine by its own name, another title", "LEGACY", "C:\\WINDOWS\\system32\\NTVDM.EXE", "Other", vdm,
         false},
        {"a window of a process that is no machine", "LEGACY", legacy, "Solo", solo, true},
        {"the process by its name beside a machine", m_sName.c_str(), m_sPath.c_str(), "Legacy", solo, true},
        {"an ended process", "LEGACY", legacy, "Legacy", ended.Pid(), false},
    };
    for (const S_RunningQuestion& question : withMachine)
        ExpectTheWalksAnswer(m_manager, question);
}

} // namespace
