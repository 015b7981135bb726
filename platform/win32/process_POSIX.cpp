// SPDX-License-Identifier: BSL-1.0
#include <win32/childprocess_POSIX.h>
#include <win32/codepage.h>
#include <win32/error.h>
#include <win32/process.h>
#include <win32/systime.h>
#include <win32/windowsystem_POSIX.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using velwin32::detail::ChildProcess;
using velwin32::detail::ProcessObject;

namespace {

// The NAME=value strings of an ANSI environment block, in UTF-8.
std::vector<std::string> EnvironmentFromBlock(const char* block)
{
    std::vector<std::string> entries;
    // The block ends at an empty string, and each step skips one string with its terminator: A=1,
    // NUL, B=2, NUL, NUL gives two entries, and a block that starts with a NUL gives none.
    for (const char* p = block; *p != '\0'; p += std::strlen(p) + 1)
        entries.push_back(velwin32::Windows1252ToUtf8(p));
    return entries;
}

bool IsDirectory(const char* path)
{
    struct stat info{};
    // stat follows symbolic links, so a link to a directory counts as one; a path that cannot be
    // read counts as no directory.
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL bInheritHandles, DWORD, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION lpProcessInformation)
{
    if (!lpProcessInformation || (!lpApplicationName && !lpCommandLine))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // From here on every text is UTF-8, as the system takes it.
    const std::optional<std::string> application = velwin32::detail::SystemText(lpApplicationName);
    const std::optional<std::string> directory = velwin32::detail::SystemText(lpCurrentDirectory);
    std::vector<std::string> argv =
        velwin32::detail::SplitCommandLine(velwin32::detail::SystemText(lpCommandLine).value_or("").c_str());
    // The application name decides which file runs, but argv still comes from the command line:
    // with /bin/ls and "foo -l", /bin/ls runs and sees foo as its argv[0].
    const std::string name = application ? *application : argv.empty() ? "" : argv[0];
    // A command line without any word still gives the program an argv[0].
    if (argv.empty())
        argv.push_back(name);
    if (directory && !IsDirectory(directory->c_str()))
    {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    int error = 0;
    // Windows resolves the program against the caller's directory, not the
    // child's, and searches no path for lpApplicationName.
    const std::string program = application && name.find('/') == std::string::npos
                                    ? velwin32::detail::AbsolutePath(name, nullptr)
                                    : velwin32::detail::FindProgram(name, nullptr, error);
    if (program.empty())
    {
        // FindProgram hands back an errno value, which must be translated before callers can read
        // it through GetLastError.
        velwin32::SetLastErrorFromErrno(error);
        return FALSE;
    }
    // Declared outside the condition because Spawn gets its address. A null pointer there means no
    // block was given, which differs from a block without entries.
    std::vector<std::string> environment;
    if (lpEnvironment)
        environment = EnvironmentFromBlock(static_cast<const char*>(lpEnvironment));
    std::shared_ptr<ChildProcess> child = ChildProcess::Spawn(
        program, argv, lpEnvironment ? &environment : nullptr, directory ? directory->c_str() : nullptr,
        bInheritHandles != FALSE);
    if (!child)
        return FALSE;
    // Both handles share one ChildProcess, the flag marking the thread handle. The caller has to
    // close each of them.
    lpProcessInformation->hProcess = velwin32::RegisterHandle(new ProcessObject(child, false));
    lpProcessInformation->hThread = velwin32::RegisterHandle(new ProcessObject(child, true));
    lpProcessInformation->dwProcessId = static_cast<DWORD>(child->Pid());
    lpProcessInformation->dwThreadId = static_cast<DWORD>(child->Pid());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// An exit status is at most 255 and a signal gives 128 plus its number, so STILL_ACTIVE (259)
// cannot be mistaken for the result of an ended process.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    std::shared_ptr<ChildProcess> child = velwin32::detail::ChildFromProcessHandle(hProcess);
    if (!child)
        return FALSE;
    if (!lpExitCode)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = child->ExitCode();
    return TRUE;
}

DWORD GetProcessId(HANDLE hProcess)
{
    std::shared_ptr<ChildProcess> child = velwin32::detail::ChildFromProcessHandle(hProcess);
    return child ? static_cast<DWORD>(child->Pid()) : 0;
}

DWORD WaitForInputIdle(HANDLE hProcess, DWORD dwMilliseconds)
{
    std::shared_ptr<ChildProcess> child = velwin32::detail::ChildFromProcessHandle(hProcess);
    if (!child)
        return WAIT_FAILED;
    const DWORD pid = static_cast<DWORD>(child->Pid());
    // Elapsed time is taken from the 64-bit clock, so a long wait is not upset by the wrap of the
    // 32-bit tick count.
    const ULONGLONG start = GetTickCount64();
    for (;;)
    {
        bool haveDisplay = false;
        // The window is looked for before the time limit is tested, so a limit of 0 still gets one
        // look.
        if (velwin32::x11::ProcessShowsWindow(pid, haveDisplay))
            return 0;
        if (!haveDisplay || child->HasEnded())
        {
            SetLastError(ERROR_NOT_SUPPORTED);
            return WAIT_FAILED;
        }
        const ULONGLONG elapsed = GetTickCount64() - start;
        if (dwMilliseconds != INFINITE && elapsed >= dwMilliseconds)
            return WAIT_TIMEOUT;
        // The window list has no change notification that fits here: look
        // again every 20 ms, or at once when the process ends.
        const ULONGLONG left = dwMilliseconds == INFINITE ? 20 : dwMilliseconds - elapsed;
        // The pause is the smaller of 20 ms and the time left: with a limit of 50 and 45 elapsed
        // it is 5. Its result is not needed, as the next round checks window, process and time
        // again.
        child->Wait(static_cast<DWORD>(std::min<ULONGLONG>(left, 20)));
    }
}

BOOL AllowSetForegroundWindow(DWORD)
{
    return TRUE;
}

INT VDMEnumTaskWOWEx(DWORD, TASKENUMPROCEX, LPARAM)
{
    return 0;
}
