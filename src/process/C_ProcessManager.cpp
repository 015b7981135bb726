// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_ProcessManager.h>

#include "process/ProcessLookup.h"
#include "process/VdmTasks.h"
#include "process/WindowSearch.h"

#include <DebugStream/DebugStream.h>
#include <VelCtxt/C_Application.h>
#include <win32/codepage.h>

#include <cstring>
#include <cwchar>
#include <locale>
#include <string>
#include <vector>

#if defined(_MSC_VER)
#pragma comment(lib, "shell32.lib")
#pragma comment(lib, "user32.lib")
#endif

using velcore::process::Check16BitsProcesses;
using velcore::process::CopyText;
using velcore::process::E_ProcessLookup;
using velcore::process::EnumVdmTasks;
using velcore::process::Enum16BitsWindowsProc;
using velcore::process::EnumProcessWindowsProc;
using velcore::process::IsVirtualDosMachine;
using velcore::process::LookUpProcess;
using velcore::process::PROCESS_MANAGER_STREAM;
using velcore::process::ProcessNames;
using velcore::process::TaskRecord;
using velcore::process::TextOrEmpty;
using velcore::process::WalkProcessEntries;
using velcore::process::WalkProcessSnapshot;
using velcore::process::WindowRecordCopies;

namespace {

const DWORD FORMAT_FLAGS = 0x1300; // allocate buffer, ignore inserts, from system
const DWORD USER_DEFAULT_LANGUAGE = 0x400;

// Progress messages go to this stream, failures to DefaultStream.
DebugStream& ClassStream()
{
    return DebugStream::acqFlux(PROCESS_MANAGER_STREAM);
}

DebugStream& DefaultStream()
{
    return DebugStream::acqFlux(nullptr);
}

// The system text of an error code, or null; free it with LocalFree.
char* ErrorText(DWORD error)
{
    char* text = nullptr;
    // With the allocate flag the system creates the buffer and writes its address into text, hence
    // the address of a pointer passed as a string. On failure text stays null.
    FormatMessageA(FORMAT_FLAGS, nullptr, error, USER_DEFAULT_LANGUAGE, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    return text;
}

// The file-name part of a path: the text after its last separator. A
// backslash separates on every system, a slash too (Windows accepts both).
const char* FileNamePart(const char* pPath)
{
    if (!pPath)
        return "";
    const char* name = pPath;
    // Each separator moves name just past itself, so the last one wins: "C:\Tools/app.exe" gives
    // "app.exe". A path that ends in a separator gives an empty text.
    for (const char* p = pPath; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    return name;
}

// The executable name narrowed through the global locale; a character that
// the locale does not narrow is taken in the ANSI code page, and a space
// when it has no place there either.
std::string NarrowForLog(const wchar_t* name)
{
    const std::size_t length = std::wcslen(name);
    std::string narrow(length, '\0');
    // The '\0' passed here marks characters the locale cannot narrow. It cannot be mistaken for a
    // real one, since wcslen stopped before the first null.
    std::use_facet<std::ctype<wchar_t>>(std::locale()).narrow(name, name + length, '\0', &narrow[0]);
    for (std::size_t i = 0; i < length; ++i)
        if (narrow[i] == '\0')
        {
            const std::string ansi = velwin32::WideToWindows1252(std::wstring(1, name[i]));
            narrow[i] = ansi != "?" ? ansi[0] : ' ';
        }
    return narrow;
}

// The walk yields the processor after this many entries: often enough that
// a long walk never keeps others waiting, seldom enough that the yields
// cost nothing beside the walk.
const int ENTRIES_BETWEEN_YIELDS = 32;

} // namespace

C_ProcessManager::C_ProcessManager() = default;

C_ProcessManager::C_ProcessManager(const C_ProcessManager&) = default;

C_ProcessManager& C_ProcessManager::operator=(const C_ProcessManager&) = default;

C_ProcessManager::~C_ProcessManager() = default;

// Starts the program, optionally shows its window and waits. A waitTime of 0 does not wait and
// sets exitCode to 0, a negative one waits without limit, and a positive one waits that many
// milliseconds. exitCode is -1 when the launch fails or the code cannot be read. If the wait runs
// out first, Windows reports STILL_ACTIVE (259) as the code.
void C_ProcessManager::LaunchApplication(const char* pCommandLine, C_Application& application, int waitTime,
                                         int& exitCode)
{
    PROCESS_INFORMATION processInfo;
    std::memset(&processInfo, 0, sizeof processInfo);
    const std::string prefix =
        std::string("ProcessManager::LaunchApplication( ") + TextOrEmpty(pCommandLine) + " , " + application.m_sWorkingDir;
    ClassStream() << prefix << " )" << dbgstrm_endl;

    // A null directory makes the new process start in the current directory of this one.
    const char* workingDir = application.m_sWorkingDir.empty() ? nullptr : application.m_sWorkingDir.c_str();
    if (LaunchExe(pCommandLine, workingDir, application.m_bSeparateVdm, processInfo) != 0)
    {
        DefaultStream() << prefix << " ): Launch failed!" << dbgstrm_endl;
        exitCode = -1;
        return;
    }

    if (application.m_iShowMode == 1)
    {
        // The window search needs a window to find, so the program gets up to ten seconds to
        // finish its startup.
        WaitForInputIdle(processInfo.hProcess, 10000);
        bool shown = false;
        ShowRunningWindow(application.m_sName.c_str(), application.m_sPath.c_str(), application.m_sType.c_str(),
                          application.m_sTitle.c_str(), shown);
    }
    // Stored only after a successful launch; IsProcessRunning needs this id to recognise the
    // process later.
    application.m_uiProcessId = processInfo.dwProcessId;

    if (waitTime != 0)
    {
        WaitForSingleObject(processInfo.hProcess, waitTime < 0 ? INFINITE : static_cast<DWORD>(waitTime));
        DWORD code = 0;
        if (GetExitCodeProcess(processInfo.hProcess, &code))
            exitCode = static_cast<int>(code);
        else
        {
            DefaultStream() << prefix << " ): Wait end of process failed! (" << static_cast<unsigned int>(GetLastError())
                            << ")" << dbgstrm_endl;
            exitCode = -1;
        }
    }
    else
        exitCode = 0;

    // Closing the handles does not end the process. Either may be null after the fallback to
    // ExecuteExe: the shell gives no thread handle, and no process handle when it starts no new
    // process.
    if (processInfo.hThread)
        CloseHandle(processInfo.hThread);
    if (processInfo.hProcess)
        CloseHandle(processInfo.hProcess);
}

// Returns 0 on success and -1 on failure. CreateProcess is tried first; if it refuses, ExecuteExe
// lets the shell try, which can also open files that are not programs. On success the caller must
// close the handles left in processInfo.
int C_ProcessManager::LaunchExe(const char* pCommandLine, const char* pWorkingDir, bool bSeparateVdm,
                                PROCESS_INFORMATION& processInfo)
{
    if (!pCommandLine)
        return -1;
    ClassStream() << "ProcessManager::LaunchExe( " << pCommandLine << " , "
                  << (pWorkingDir ? pWorkingDir : "non specified working dir") << " )" << dbgstrm_endl;

    STARTUPINFOA startupInfo;
    std::memset(&startupInfo, 0, sizeof startupInfo);
    startupInfo.cb = sizeof startupInfo;
    // Windows ignores wShowWindow unless this flag is set.
    startupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startupInfo.wShowWindow = static_cast<WORD>(std::strstr(pCommandLine, ".bat") ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);

    // CreateProcessA may write into the command line: give it a copy.
    std::vector<char> commandLine(pCommandLine, pCommandLine + std::strlen(pCommandLine) + 1);
    // With a null application name, Windows takes the program from the start of the command line,
    // so a path with spaces should be quoted there.
    const BOOL launched =
        CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, bSeparateVdm ? CREATE_SEPARATE_WOW_VDM : 0,
                       nullptr, pWorkingDir, &startupInfo, &processInfo);
    if (!launched)
    {
        // The error code is read at once, before another call can replace it.
        char* text = ErrorText(GetLastError());
        if (text)
            DefaultStream() << "ProcessManager::LaunchExe(): error = " << text;
        LocalFree(text);
    }
    ClassStream() << "ProcessManager::LaunchExe(): is application launched = " << (launched ? "true" : "false")
                  << " )" << dbgstrm_endl;
    // ExecuteExe reports success as 1, while this method reports it as 0.
    if (!launched)
        return ExecuteExe(pCommandLine, pWorkingDir, bSeparateVdm, processInfo) == 1 ? 0 : -1;
    return 0;
}

// Starts the command through the shell and returns 1 on success, 0 on failure and -1 for a null
// command. The shell wants the file and its parameters apart, so the line is split when a working
// directory is given; without one, the whole line is taken as the file.
int C_ProcessManager::ExecuteExe(const char* pCommandLine, const char* pWorkingDir, bool,
                                 PROCESS_INFORMATION& processInfo)
{
    if (!pCommandLine)
        return -1;
    ClassStream() << "ProcessManager::ExecuteExe( " << pCommandLine << " , "
                  << (pWorkingDir ? pWorkingDir : "non specified working dir") << " )" << dbgstrm_endl;

    const std::string commandLine(pCommandLine);
    std::string file = commandLine;
    std::string parameters;
    if (pWorkingDir)
    {
        // The search for the splitting space begins after the directory, so spaces inside it do no
        // harm. With "C:\My App" and "C:\My App\run.exe -x", from is 9 and the space is found at
        // 17: the file is "C:\My App\run.exe" and the parameters are " -x". If the line does not
        // contain the directory, the first space splits it.
        const std::size_t directory = commandLine.find(pWorkingDir);
        const std::size_t from = directory == std::string::npos ? 0 : directory + std::strlen(pWorkingDir);
        const std::size_t space = commandLine.find(' ', from);
        if (space != std::string::npos)
        {
            file = commandLine.substr(0, space);
            parameters = commandLine.substr(space);
        }
    }

    SHELLEXECUTEINFOA executeInfo;
    std::memset(&executeInfo, 0, sizeof executeInfo);
    executeInfo.cbSize = sizeof executeInfo;
    // No error box when the file cannot be started: with a display the shell
    // would show one and block this thread until someone closes it, and an
    // unattended host has no one to do so. The failure is logged below.
    executeInfo.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    executeInfo.hwnd = nullptr;
    executeInfo.lpVerb = "open";
    executeInfo.lpFile = file.c_str();
    executeInfo.lpParameters = parameters.c_str();
    executeInfo.lpDirectory = pWorkingDir;
    executeInfo.nShow = file.find(".bat") != std::string::npos ? SW_SHOWNORMAL : SW_SHOWMINIMIZED;
    ShellExecuteExA(&executeInfo);
    // Kept before GetProcessId, which sets its own error for a null handle.
    const DWORD error = GetLastError();
    // The shell reports success as an hInstApp above 32; lower values are error codes.
    const bool launched = reinterpret_cast<INT_PTR>(executeInfo.hInstApp) > 32;

    ClassStream() << "ProcessManager::ExecuteExe( " << file << " , " << parameters
                  << " ) is launched: " << (launched ? "true" : "false") << dbgstrm_endl;
    // SEE_MASK_NOCLOSEPROCESS asks for this handle. It is null when the shell started no new
    // process, for instance when a running program took over the file.
    processInfo.hProcess = executeInfo.hProcess;
    processInfo.dwProcessId = GetProcessId(executeInfo.hProcess);

    if (!launched)
    {
        char* text = ErrorText(error);
        DefaultStream() << "ProcessManager::LaunchExe(): error = " << TextOrEmpty(text) << " )"
                        << "\n";
        LocalFree(text);
    }
    return launched ? 1 : 0;
}

// Walks the processes until one with the file name of pPath yields a window, then hands that
// window to ForceForegroundWindow. The third parameter is not used.
void C_ProcessManager::ShowRunningWindow(const char* pName, const char* pPath, const char*, const char* pTitle,
                                         bool& pShown)
{
    if (!pName)
    {
        DefaultStream() << "C_ProcessManager::ShowRunningWindow: Error, application name empty.\n";
        return;
    }
    pShown = false;
    // An empty title is treated like a missing one.
    const char* title = pTitle && *pTitle ? pTitle : nullptr;
    const char* executable = FileNamePart(pPath);

    tagWNDINFO record;
    std::memset(&record, 0, sizeof record);
    WindowRecordCopies copies(record, title, pPath);
    const bool walked = WalkProcessSnapshot([&](const PROCESSENTRY32W& entry, const ProcessNames& names) {
        if (IsVirtualDosMachine(names.Executable()))
        {
            // 16-bit programs run as tasks inside a virtual DOS machine, so the process name does
            // not identify them; the tasks are compared instead.
            TaskRecord task(pName, pPath, title);
            EnumVdmTasks(entry.th32ProcessID, Check16BitsProcesses, reinterpret_cast<LPARAM>(&task));
            EnumWindows(Enum16BitsWindowsProc, reinterpret_cast<LPARAM>(&record));
            return task.bFound;
        }
        if (!names.Is(executable))
            return false;
        record.dwProcessId = entry.th32ProcessID;
        EnumWindows(EnumProcessWindowsProc, reinterpret_cast<LPARAM>(&record));
        // A matching process without a window does not end the walk, since another instance of the
        // program may own one.
        return record.hWnd != nullptr;
    });
    if (!walked)
    {
        DefaultStream() << "ProcessManager::ShowRunningWindow(): Unable to get the snapshot of processes.\n";
        return;
    }
    if (!ForceForegroundWindow(record.hWnd))
        DefaultStream() << "ProcessManager::ShowRunningWindow(): Unable to force focus.\n";
}

// The result and pIsVisible agree, except for a null pName, which returns false and leaves
// pIsVisible untouched.
bool C_ProcessManager::IsWindowVisible(const char* pName, const char* pPath, const char* pType, const char* pTitle,
                                       bool& pIsVisible)
{
    if (!pName)
        return false;
    tagWNDINFO record;
    std::memset(&record, 0, sizeof record);
    // The leading :: selects the Windows function; without it the name would mean this method.
    if (GetWindowInfo(pName, pPath, pType, pTitle, &record) && ::IsWindowVisible(record.hWnd))
    {
        pIsVisible = true;
        return true;
    }
    pIsVisible = false;
    return false;
}

// Works in two steps: the walk picks a process, then the window enumeration fills pWndInfo. True
// means that hWnd holds a window. If the walk itself fails, pWndInfo is left as the caller passed
// it.
bool C_ProcessManager::GetWindowInfo(const char* pName, const char* pPath, const char*, const char* pTitle,
                                     tagWNDINFO* pWndInfo)
{
    if (!pWndInfo)
        return false;
    bool virtualDosMachine = false;
    bool found = false;
    DWORD processId = 0;
    const bool walked = WalkProcessSnapshot([&](const PROCESSENTRY32W& entry, const ProcessNames& names) {
        if (IsVirtualDosMachine(names.Executable()))
        {
            // Remembered even when no task matches, because the 16-bit window search below is then
            // still worth trying.
            virtualDosMachine = true;
            TaskRecord task(pName, pPath, pTitle);
            EnumVdmTasks(entry.th32ProcessID, Check16BitsProcesses, reinterpret_cast<LPARAM>(&task));
            found = task.bFound;
        }
        else
            found = pName && names.Is(pName);
        if (found)
            processId = entry.th32ProcessID;
        return found;
    });
    if (!walked)
        return false;

    // The record may hold a window from an earlier call, and hWnd alone decides the result.
    pWndInfo->hWnd = nullptr;
    WindowRecordCopies copies(*pWndInfo, pTitle, pPath);
    if (found)
    {
        pWndInfo->dwProcessId = processId;
        EnumWindows(EnumProcessWindowsProc, reinterpret_cast<LPARAM>(pWndInfo));
    }
    else if (virtualDosMachine)
        EnumWindows(Enum16BitsWindowsProc, reinterpret_cast<LPARAM>(pWndInfo));
    return pWndInfo->hWnd != nullptr;
}

// The return value tells whether an answer was found, and pIsRunning is that answer. False is
// returned only when the walk fails, and pIsRunning then keeps its old value.
bool C_ProcessManager::IsProcessRunning(const char* pName, const char* pPath, const char* pType, const char* pTitle,
                                        bool& pIsRunning, unsigned int processId)
{
    const char* executable = FileNamePart(pPath);
    DebugStream& stream = ClassStream();
    // The walk logs a line for every process before the one it finds. When
    // none of them would reach a channel, the process of processId alone
    // gives the walk's answer: only the matching process, or a virtual DOS
    // machine whose window search finds a window of processId, can make it
    // true, and every virtual DOS machine gives the same window search.
    const bool logged = stream.enabled();
    if (!logged)
    {
        PROCESSENTRY32W entry;
        const E_ProcessLookup lookup = LookUpProcess(processId, entry);
        // The id alone is not enough: Windows reuses ids, so another program may have this one by
        // now.
        if (lookup == E_ProcessLookup::listed && !IsVirtualDosMachine(entry) && ProcessNames(entry).Is(executable))
        {
            pIsRunning = true;
            return true;
        }
        // When the lookup cannot tell, the full walk below decides.
        if (lookup != E_ProcessLookup::unknown)
        {
            bool windowOfProcess = false;
            Is16bitsModuleRunningEx(pName, pTitle, processId, windowOfProcess);
            if (!windowOfProcess)
            {
                pIsRunning = false;
                return true;
            }
            // True when a virtual DOS machine runs: the walk tells.
        }
    }
    else
        stream << "ProcessManager::IsProcessRunning = Begin check process | Parameters list : name="
               << TextOrEmpty(pName) << ", path=" << TextOrEmpty(pPath) << ", type=" << TextOrEmpty(pType)
               << ", title=" << TextOrEmpty(pTitle) << "\n";

    bool running = false;
    int entries = 0;
    const bool walked = WalkProcessEntries([&](const PROCESSENTRY32W& entry) {
        if (logged)
            stream << "ProcessManager::IsProcessRunning = Process name : " << NarrowForLog(entry.szExeFile) << "\n";
        if (IsVirtualDosMachine(entry))
        {
            if (logged)
                stream << "ProcessManager::IsProcessRunning = Find NTVDM | File name="
                       << NarrowForLog(entry.szExeFile) << "\n";
            // The result replaces running for each virtual DOS machine, and a true one ends the
            // walk through the return below.
            Is16bitsModuleRunningEx(pName, pTitle, processId, running);
        }
        else
            running = entry.th32ProcessID == processId && ProcessNames(entry).Is(executable);
        if (++entries % ENTRIES_BETWEEN_YIELDS == 0)
            Sleep(0);
        return running;
    });
    if (!walked)
    {
        DefaultStream() << "ProcessManager::IsProcessRunning(): Unable to get the snapshot of processes.\n";
        return false;
    }
    pIsRunning = running;
    return true;
}

// Looks for a 16-bit window by title and sets pIsRunning to whether it belongs to processId; a
// window owned by another process gives false. pModuleName is only logged. The return value is
// always true, so callers must read pIsRunning, and they must initialise it because the log prints
// it first.
bool C_ProcessManager::Is16bitsModuleRunningEx(const char* pModuleName, const char* pTitle, unsigned int processId,
                                               bool& pIsRunning)
{
    ClassStream() << "ProcessManagement::Is16bitsModuleRunningEx(pModuleName='" << TextOrEmpty(pModuleName)
                  << "', pModuleName='" << TextOrEmpty(pTitle) << "', pIsRunning=" << static_cast<int>(pIsRunning)
                  << ")\n";
    tagWNDINFO record;
    std::memset(&record, 0, sizeof record);
    WindowRecordCopies copies(record, pTitle, nullptr);
    EnumWindows(Enum16BitsWindowsProc, reinterpret_cast<LPARAM>(&record));
    DWORD windowProcessId = 0;
    if (record.hWnd)
        GetWindowThreadProcessId(record.hWnd, &windowProcessId);
    pIsRunning = record.hWnd != nullptr && windowProcessId == processId;
    return true;
}

HWND C_ProcessManager::ForceForegroundProcessWindow(HANDLE process)
{
    const DWORD processId = GetProcessId(process);
    // Allows the target process to bring itself to the front too; Windows normally restricts that
    // right.
    AllowSetForegroundWindow(processId);
    tagWNDINFO record;
    std::memset(&record, 0, sizeof record);
    {
        // The block ends the life of copies once the enumeration is done; only hWnd is used
        // afterwards.
        WindowRecordCopies copies(record, nullptr, nullptr);
        record.dwProcessId = processId;
        EnumWindows(EnumProcessWindowsProc, reinterpret_cast<LPARAM>(&record));
    }
    return ForceForegroundWindow(record.hWnd);
}

// Returns the window that was in front before, or null. Null alone does not mean failure: it also
// comes back when the window was in front already, or when no window was.
HWND C_ProcessManager::ForceForegroundWindow(HWND window)
{
    if (!window)
        return nullptr;
    HWND foreground = GetForegroundWindow();
    // With no foreground window there is no input thread to attach to, so the request is made
    // directly.
    if (!foreground)
    {
        SetForegroundWindow(window);
        return nullptr;
    }
    if (foreground == window)
        return nullptr;
    const DWORD foregroundThread = GetWindowThreadProcessId(foreground, nullptr);
    const DWORD currentThread = GetCurrentThreadId();
    // This thread already owns the foreground, so it may pass it on without attaching.
    if (foregroundThread == currentThread)
    {
        SetForegroundWindow(window);
        return foreground;
    }
    // A thread id of 0 means that the foreground window vanished after it was read, which leaves
    // nothing to attach to.
    if (foregroundThread == 0)
        return foreground;
    // Attaching makes both threads share their input state, which lets this one raise the window
    // and give it the focus.
    if (!AttachThreadInput(currentThread, foregroundThread, TRUE))
        return nullptr;
    BringWindowToTop(window);
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
    // Must follow every successful attach: while attached, a thread that stops handling input can
    // block the other. An early return added above would skip it.
    AttachThreadInput(currentThread, foregroundThread, FALSE);
    return foreground;
}
