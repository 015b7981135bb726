// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <win32/apitypes.h>

class C_Application;

/// The record of a window search: the process whose windows are searched,
/// the title prefix (or null), the executable path (carried along, never
/// compared) and the window found (or null). The searches fill it with
/// private copies of the strings and free them before they return.
/// \ingroup process
struct tagWNDINFO
{
    VELWIN32_API_TYPES
    /// The process whose windows are searched.
    DWORD dwProcessId;
    /// The title prefix a window must have; null or empty: any window.
    char* pTitle;
    /// The executable path; carried along, never compared.
    char* pPath;
    /// The window found; null while none is.
    HWND hWnd;
};

/// The record of a 16-bit task search: the module name to find, its file
/// name (null: any), the title prefix (carried along), whether the task was
/// found and the thread of the task found.
/// \ingroup process
struct tagTASKINFO
{
    VELWIN32_API_TYPES
    /// The 16-bit module name to find, compared without regard to case.
    char* pModuleName;
    /// The module's file name; null: any file.
    char* pFileName;
    /// The title prefix; carried along.
    char* pTitle;
    /// Whether the task was found.
    bool bFound;
    /// The thread of the task found.
    DWORD dwThreadId;
};

/// Starts external applications, waits for them and collects their exit
/// codes; tells whether a process still runs (by executable name and process
/// id, or for a 16-bit application through the virtual DOS machine that
/// hosts it); finds the top-level window of an application by process and
/// title prefix and brings it to the front. Holds no state: every search
/// works on its own process snapshot and records, so calls may come from any
/// thread. No operation throws; failures are logged and reported through the
/// results.
/// \ingroup process
class VELCORE_API C_ProcessManager
{
public:
    VELWIN32_API_TYPES
    /// Holds nothing.
    C_ProcessManager();
    /// Copies nothing: the manager has no state.
    C_ProcessManager(const C_ProcessManager& other);
    /// Copies nothing: the manager has no state.
    C_ProcessManager& operator=(const C_ProcessManager& other);
    virtual ~C_ProcessManager();

    /// Starts pCommandLine in application's working directory (none when
    /// empty) and stores the process id in application. With show mode 1,
    /// waits up to 10 s for the application to show a window and brings it
    /// to the front. With waitTime 0, exitCode is 0 at once; otherwise waits
    /// waitTime ms (a negative one: without limit) and exitCode is the exit
    /// code, STILL_ACTIVE (259) when the wait ran out. exitCode is -1, and
    /// the process id left as it was, when the start failed ("Launch
    /// failed!" is logged) or the exit code could not be read.
    void LaunchApplication(const char* pCommandLine, C_Application& application, int waitTime, int& exitCode);

    /// Finds the window of the process whose executable is the file-name part
    /// of pPath, the first one whose title starts with pTitle (any when
    /// empty), and brings it to the front. pType is not used. With a null
    /// name, logs an error and leaves pShown untouched; otherwise pShown is
    /// set to false.
    void ShowRunningWindow(const char* pName, const char* pPath, const char* pType, const char* pTitle,
                           bool& pShown);

    /// True, with pIsVisible true, when the window that GetWindowInfo finds
    /// is visible; otherwise false with pIsVisible false. With a null name
    /// pIsVisible is left untouched.
    bool IsWindowVisible(const char* pName, const char* pPath, const char* pType, const char* pTitle,
                         bool& pIsVisible);

    /// pIsRunning tells whether a process runs whose executable, or the
    /// name it was started by, is the file-name part of pPath and whose id
    /// is processId (or, inside a virtual DOS machine, a 16-bit
    /// application). Returns true; false only when the process list cannot
    /// be read, leaving pIsRunning untouched.
    /// Walks the process list, logging each process up to the one found;
    /// while the class stream drops its lines it looks at the process of
    /// processId alone, whatever the number of processes, and walks only
    /// where a virtual DOS machine may decide the answer.
    bool IsProcessRunning(const char* pName, const char* pPath, const char* pType, const char* pTitle,
                          bool& pIsRunning, unsigned int processId);

    /// Lets the process set the foreground and brings its first window to
    /// the front; returns what ForceForegroundWindow returns.
    HWND ForceForegroundProcessWindow(HANDLE process);

    /// Brings window to the front. Returns the window that was in front
    /// before, or null: for a null window, when window already is in front,
    /// when no window was, or when the input could not be attached.
    HWND ForceForegroundWindow(HWND window);

protected:
    /// Starts a process with CreateProcessA, else through the shell. 0 on
    /// success, -1 on failure.
    int LaunchExe(const char* pCommandLine, const char* pWorkingDir, bool bSeparateVdm,
                  PROCESS_INFORMATION& processInfo);

    /// Starts through ShellExecuteExA. 1 when the shell reports success, 0
    /// otherwise, -1 without a command line. bSeparateVdm is not used.
    int ExecuteExe(const char* pCommandLine, const char* pWorkingDir, bool bSeparateVdm,
                   PROCESS_INFORMATION& processInfo);

    /// Finds the window of the process whose executable is pName (or of the
    /// 16-bit task pName), by title prefix. True, with pWndInfo's process and
    /// window filled, when a window was found; false, leaving pWndInfo
    /// untouched, when the process list cannot be read.
    bool GetWindowInfo(const char* pName, const char* pPath, const char* pType, const char* pTitle,
                       tagWNDINFO* pWndInfo);

    /// The 16-bit branch of IsProcessRunning: pIsRunning is true when a
    /// window whose title starts with pTitle exists and belongs to process
    /// processId. pModuleName is only logged. Always returns true.
    bool Is16bitsModuleRunningEx(const char* pModuleName, const char* pTitle, unsigned int processId,
                                 bool& pIsRunning);
};
