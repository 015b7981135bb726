// SPDX-License-Identifier: BSL-1.0
#include "ProcessTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace velcore_test {

// Runs and observes processes and their windows for the tests, in the part that is the same on
// every system. StartedProcess starts a child and ends it in its destructor through Terminate,
// while WaitUntil is the polling loop beneath WaitForWindows, which takes a fresh list from
// WindowsOf at each poll. ReadFile and WriteFile move whole files as bytes, and
// UniqueWindowsProgram makes its copy with them. XServerTest turns the answer of XServer::Get into
// a run, a skip or a failure.
std::string ChildProgram()
{
    return VEL_CHILD_PROGRAM;
}

std::string WindowsProgram()
{
    return VEL_WINDOWS_PROGRAM;
}

std::string UniqueWindowsProgram()
{
    static TempDir dir;
    // Made once, on the first call, so later calls give the same path. It stands after dir because
    // the lambda writes into that directory.
    static const std::string path = [] {
        const std::string copy = dir.File("velwin_" + std::to_string(GetCurrentProcessId()) + EXECUTABLE_SUFFIX);
        WriteFile(copy, ReadFile(WindowsProgram()), true);
        return copy;
    }();
    return path;
}

std::string FileNamePart(const std::string& path)
{
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // returned.
    return path.substr(path.find_last_of("/\\") + 1);
}

std::string NtvdmProgram()
{
    return VEL_NTVDM_PROGRAM;
}

std::string WindowManagerProgram()
{
    return VEL_WM_PROGRAM;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        // Tested before the clock, so the condition is tried at least once even with a limit of
        // zero.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

StartedProcess::StartedProcess(const std::string& commandLine)
{
    // CreateProcessA takes a writable, NUL-terminated buffer, which the const string cannot give.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    m_bStarted = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_info) != 0;
}

StartedProcess::~StartedProcess()
{
    if (!m_bStarted)
        return;
    if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT)
        Terminate(m_info.dwProcessId);
    WaitForSingleObject(m_info.hProcess, 10000);
    CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
}

std::string ReadFile(const std::string& path)
{
    std::string content;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return content;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, count);
    std::fclose(file);
    return content;
}

void WriteFile(const std::string& path, const std::string& content, bool executable)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    // A failed ASSERT_NE returns from this function only; the caller goes on.
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
#if defined(_WIN32)
    static_cast<void>(executable); // a .exe runs whatever its mode
#else
    chmod(path.c_str(), executable ? 0755 : 0644);
#endif
}

std::vector<std::string> SplitFields(const std::string& content)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // A NUL ends a field, so "a\0\0b\0" gives "a", "" and "b"; text after the last NUL is left
    // out.
    for (std::size_t end; (end = content.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(content.substr(start, end - start));
    return fields;
}

void XServerTest::SetUp()
{
    std::string whyNot;
    m_pServer = XServer::Get(whyNot);
    // A reason means a skip; null without a reason reaches the assertion below and fails the test.
    if (!m_pServer && !whyNot.empty())
        GTEST_SKIP() << whyNot;
    ASSERT_NE(m_pServer, nullptr);
}

namespace {

struct S_WindowsOfSearch
{
    DWORD m_pid;
    std::vector<HWND> m_windows;
};

// EnumWindows' callback: a WNDENUMPROC, so CALLBACK (stdcall on i686).
BOOL CALLBACK CollectWindowsOf(HWND window, LPARAM lParam)
{
    auto* found = reinterpret_cast<S_WindowsOfSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
#if defined(_WIN32)
    // Windows also lists the hidden helper windows of a process (its
    // input method's, for one); our X11 layer lists mapped ones only.
    if (!IsWindowVisible(window))
        return TRUE;
#endif
    if (owner == found->m_pid)
        found->m_windows.push_back(window);
    return TRUE;
}

} // namespace

std::vector<HWND> WindowsOf(DWORD pid)
{
    S_WindowsOfSearch search{pid, {}};
    EnumWindows(CollectWindowsOf, reinterpret_cast<LPARAM>(&search));
    return search.m_windows;
}

std::string TextOf(HWND window)
{
    char text[256];
    GetWindowTextA(window, text, sizeof text);
    return text;
}

bool WaitForWindows(DWORD pid, std::size_t count)
{
    return WaitUntil([&] {
        const std::vector<HWND> windows = WindowsOf(pid);
        // The count must match exactly: a surplus window keeps the wait going too, and 0 waits
        // until none is listed.
        if (windows.size() != count)
            return false;
        for (HWND window : windows)
            if (!IsWindowVisible(window))
                return false;
        return true;
    });
}

} // namespace velcore_test
