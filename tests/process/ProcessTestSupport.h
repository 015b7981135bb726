#pragma once
// Support for the process and window tests: the helper programs, children
// that are killed at the end of a test, polling with a generous limit,
// temporary directories, and an Xvfb of the test executable's own.
#include <win32/win32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velcore_test {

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

// Whether /proc lists the process at all (a zombie included).
bool ProcessExists(pid_t pid);

// Kills the process at the end of the scope (SIGKILL), if it still is a
// child of this process (an ended one's id may have been reused).
class KillAtExit
{
public:
    explicit KillAtExit(DWORD pid = 0) : m_pid(static_cast<pid_t>(pid)) {}
    ~KillAtExit();
    KillAtExit(const KillAtExit&) = delete;
    KillAtExit& operator=(const KillAtExit&) = delete;
    void Set(DWORD pid) { m_pid = static_cast<pid_t>(pid); }

private:
    pid_t m_pid;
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

// A process started with posix_spawn and argv as given (UTF-8, as Linux
// takes it), the way another program would start it: not through the
// Windows layer. Killed and reaped at the end of the scope.
class ForeignProcess
{
public:
    explicit ForeignProcess(const std::vector<std::string>& argv);
    ~ForeignProcess();
    ForeignProcess(const ForeignProcess&) = delete;
    ForeignProcess& operator=(const ForeignProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    DWORD Pid() const { return static_cast<DWORD>(m_pid); }

private:
    pid_t m_pid = -1;
};

// A fresh directory, removed with its files at the end of the scope.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_sPath; }
    std::string File(const std::string& name) const { return m_sPath + "/" + name; }

private:
    std::string m_sPath;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content, bool executable = false);
// The NUL-separated fields that vel_child args writes.
std::vector<std::string> SplitFields(const std::string& content);

// An Xvfb for this test executable, on a display number it picks itself
// (-displayfd), so that parallel runs never share one. Started on first use
// and stopped at exit; DISPLAY names it from then on.
class XServer
{
public:
    // Null, with the reason in whyNot, when Xvfb is not installed.
    // A server that is installed but does not start fails the test.
    static XServer* Get(std::string& whyNot);
    // Starts the test window manager, unless it runs, and waits until it
    // manages the screen.
    bool StartWindowManager();
    void StopWindowManager();
    ~XServer();

private:
    XServer() = default;
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
};

// Tests that need a display: skipped with a clear message when Xvfb is not
// installed.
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
// test's own.
bool IsMappedOnServer(HWND window);

} // namespace velcore_test
