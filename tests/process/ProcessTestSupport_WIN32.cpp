// SPDX-License-Identifier: BSL-1.0
// The Windows half of the process tests' support: processes by their
// handles, and the desktop as the display.
#include "ProcessTestSupport.h"

#include <win32/codepage.h>

#include <cstdlib>

namespace velcore_test {

std::string AsSystemText(const std::string& utf8)
{
    return velwin32::Utf8ToWindows1252(utf8);
}

bool ProcessExists(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
    if (!process)
        return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

void Terminate(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    if (!process)
        return;
    TerminateProcess(process, TERMINATED_EXIT_CODE);
    CloseHandle(process);
}

namespace {

// One argument of a wide command line, quoted by the rules that split it.
std::wstring Quoted(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

} // namespace

ForeignProcess::ForeignProcess(const std::vector<std::string>& argv, const std::string& programPath)
{
    if (argv.empty())
        return;
    std::wstring commandLine;
    for (const std::string& argument : argv)
        commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(velwin32::Utf8ToWide(argument));
    const std::wstring program = velwin32::Utf8ToWide(programPath.empty() ? argv[0] : programPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
        return;
    CloseHandle(info.hThread);
    m_hProcess = info.hProcess;
    m_dwPid = info.dwProcessId;
}

ForeignProcess::~ForeignProcess()
{
    if (!m_hProcess)
        return;
    TerminateProcess(m_hProcess, TERMINATED_EXIT_CODE);
    WaitForSingleObject(m_hProcess, 10000);
    CloseHandle(m_hProcess);
}

// Windows has no parent to ask: a process of this id that still runs is
// ended. The ids of the tests' children are not reused while they run.
KillAtExit::~KillAtExit()
{
    if (m_pid != 0 && ProcessExists(m_pid))
        Terminate(m_pid);
}

namespace {

// Whether this program runs under Wine, whose ntdll exports its version.
bool UnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

} // namespace

XServer* XServer::Get(std::string& whyNot)
{
    static XServer desktop;
    const char* display = std::getenv("DISPLAY");
    if (UnderWine() && (!display || !*display))
    {
        whyNot = "Wine has no X display (scripts/windows gives it an Xvfb): window tests skipped";
        return nullptr;
    }
    whyNot.clear();
    return &desktop;
}

bool XServer::StartWindowManager()
{
    return false;
}

void XServer::StopWindowManager() {}

XServer::~XServer() {}

bool IsMappedOnServer(HWND)
{
    return false;
}

} // namespace velcore_test
