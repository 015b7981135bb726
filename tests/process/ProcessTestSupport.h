// SPDX-License-Identifier: BSL-1.0
#pragma once
// Support for the process and window tests: the helper programs, children
// that are killed at the end of a test, polling with a generous limit,
// temporary directories, and a display: on POSIX an Xvfb of the test
// executable's own, on Windows the desktop (under Wine the X display that
// scripts/windows gives it). The system-specific parts are in
// ProcessTestSupport_POSIX.cpp and ProcessTestSupport_WIN32.cpp.
#include "support/TempDir.h"

#include <win32/win32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace velcore_test {

// The file name suffix of programs: ".exe" on Windows.
#if defined(_WIN32)
constexpr const char* EXECUTABLE_SUFFIX = ".exe";
#else
constexpr const char* EXECUTABLE_SUFFIX = "";
#endif

// A text, given in UTF-8, as a child program reads it from its arguments or
// its environment and as a console shows it: UTF-8 on POSIX, the ANSI code
// page on Windows.
std::string AsSystemText(const std::string& utf8);

// Paths of the helper programs (see helpers/).
std::string ChildProgram();   // vel_child
std::string WindowsProgram(); // vel_windows
// A copy of vel_windows under a name no other process on the machine has
// (parallel test runs, other checkouts), for the searches by executable
// name. Its file name part is the name to search for.
std::string UniqueWindowsProgram();
std::string FileNamePart(const std::string& path);
std::string NtvdmProgram();   // vel_windows, built under the name ntvdm.exe
std::string WindowManagerProgram(); // vel_wm

// Polls condition every 10 ms until it holds or limit passes.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

// Whether the system still knows the process (on POSIX a zombie included:
// /proc lists it).
bool ProcessExists(DWORD pid);

// Ends the process as another program would: SIGTERM on POSIX, on Windows
// TerminateProcess with the exit code TERMINATED_EXIT_CODE.
void Terminate(DWORD pid);
#if defined(_WIN32)
const DWORD TERMINATED_EXIT_CODE = 143;
#else
const DWORD TERMINATED_EXIT_CODE = 128 + 15; // 128 + SIGTERM
#endif

// Kills the process at the end of the scope, if it still is a child of this
// process (an ended one's id may have been reused).
class KillAtExit
{
public:
    explicit KillAtExit(DWORD pid = 0) : m_pid(pid) {}
    ~KillAtExit();
    KillAtExit(const KillAtExit&) = delete;
    KillAtExit& operator=(const KillAtExit&) = delete;
    void Set(DWORD pid) { m_pid = pid; }

private:
    DWORD m_pid;
};

// A process started with CreateProcessA, killed and its handles closed at
// the end of the scope.
class StartedProcess
{
public:
    explicit StartedProcess(const std::string& commandLine);
    ~StartedProcess();
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    bool Started() const { return m_bStarted; }
    const PROCESS_INFORMATION& Info() const { return m_info; }
    DWORD Pid() const { return m_info.dwProcessId; }

private:
    PROCESS_INFORMATION m_info{};
    bool m_bStarted = false;
};

// A process started with argv as given, in UTF-8, the way another program
// would start it: not through the Windows layer (posix_spawn; CreateProcessW
// on Windows). The program run is program, or argv[0] when program is
// empty. Killed and reaped at the end of the scope.
class ForeignProcess
{
public:
    explicit ForeignProcess(const std::vector<std::string>& argv, const std::string& program = "");
    ~ForeignProcess();
    ForeignProcess(const ForeignProcess&) = delete;
    ForeignProcess& operator=(const ForeignProcess&) = delete;

    bool Started() const { return m_dwPid != 0; }
    DWORD Pid() const { return m_dwPid; }

private:
    DWORD m_dwPid = 0;
#if defined(_WIN32)
    HANDLE m_hProcess = nullptr;
#endif
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content, bool executable = false);
// The NUL-separated fields that vel_child args writes.
std::vector<std::string> SplitFields(const std::string& content);

// The display of the window tests. On POSIX an Xvfb for this test
// executable, on a display number it picks itself (-displayfd), so that
// parallel runs never share one; started on first use and stopped at exit;
// DISPLAY names it from then on. On Windows the desktop.
class XServer
{
public:
    // Null, with the reason in whyNot, when Xvfb is not installed (or, under
    // Wine, when Wine has no X display). A server that is installed but does
    // not start fails the test.
    static XServer* Get(std::string& whyNot);
    // Starts the test window manager, unless it runs, and waits until it
    // manages the screen (POSIX only: false on Windows).
    bool StartWindowManager();
    void StopWindowManager();
    ~XServer();

private:
    XServer() = default;
    long m_server = -1;
    long m_windowManager = -1;
};

// Tests that need a display: skipped with a clear message when there is
// none.
class XServerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    XServer* m_pServer = nullptr;
};

// The top-level windows of a process, in enumeration order.
std::vector<HWND> WindowsOf(DWORD pid);
std::string TextOf(HWND window);
// Waits until the process shows count windows.
bool WaitForWindows(DWORD pid, std::size_t count);
// Whether the server has the window mapped, asked on a connection of the
// test's own (POSIX only: false on Windows).
bool IsMappedOnServer(HWND window);

} // namespace velcore_test
