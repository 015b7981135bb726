// The Windows half of the process tests' support: processes by their
// handles, and the desktop as the display.
#include "ProcessTestSupport.h"

#include <cstdlib>

namespace velcore_test {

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
