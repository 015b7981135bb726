// SPDX-License-Identifier: BSL-1.0
#pragma once
// Processes and handles, waits and exit codes, toolhelp snapshots, shell
// execution and 16-bit task enumeration.
//
// Processes started here are children of the calling process. Their handles
// are kernel objects (see handle.h): WaitForSingleObject waits for the end of
// the process without busy looping, CloseHandle releases the handle. Every
// child is reaped as soon as it ends, whether or not a handle is still open,
// so none is left as a zombie; its exit code stays readable through the
// handles that remain.
#include <win32/types.h>
#include <win32/window.h>

typedef velwin32::PROCESS_INFORMATION PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

typedef struct _STARTUPINFOA
{
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _SHELLEXECUTEINFOA
{
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp; // > 32 on success, else an SE_ERR_ code
    void* lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union
    {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess; // with SEE_MASK_NOCLOSEPROCESS: the started process, or null
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA;

typedef struct tagPROCESSENTRY32W
{
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH]; // executable file name, without directory
    // Not in Windows' entry (read it through ProcessStartName, startname.h):
    // the file name of the path the process was started by, without
    // directory. It differs from szExeFile when that path is a symbolic
    // link (/bin/sh to dash).
    WCHAR szStartName[MAX_PATH];
} PROCESSENTRY32W, *PPROCESSENTRY32W, *LPPROCESSENTRY32W;

typedef char* PSZ;
// A 16-bit task of a virtual DOS machine; returning TRUE stops the walk.
typedef BOOL(WINAPI* TASKENUMPROCEX)(DWORD dwThreadId, WORD hMod16, WORD hTask16, PSZ pszModName, PSZ pszFileName,
                                     LPARAM lpUserDefined);

#define STARTF_USESHOWWINDOW 0x00000001u
#define CREATE_SEPARATE_WOW_VDM 0x00000800u
#define STILL_ACTIVE 259u

#define SEE_MASK_DEFAULT 0x00000000u
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
// No error box on failure; this layer never shows one.
#define SEE_MASK_FLAG_NO_UI 0x00000400u
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

#define TH32CS_SNAPHEAPLIST 0x00000001u
#define TH32CS_SNAPPROCESS 0x00000002u
#define TH32CS_SNAPTHREAD 0x00000004u
#define TH32CS_SNAPMODULE 0x00000008u
#define TH32CS_SNAPALL 0x0000000Fu

#ifndef ERROR_NO_MORE_FILES
#define ERROR_NO_MORE_FILES 18u
#endif
#ifndef ERROR_BAD_LENGTH
#define ERROR_BAD_LENGTH 24u
#endif

// Starts a program; never through a shell. The program is
// lpApplicationName when given, else the first word of lpCommandLine; a
// name without a slash is looked up on PATH, a relative path is taken from
// the current directory. lpCommandLine is split into the arguments by the
// Windows rules (quotes group, backslashes escape only before a quote, ""
// inside quotes is a quote), so characters such as ; | $( ) ` reach the
// program as plain text. Without bInheritHandles the child gets only the
// standard input, output and error. lpEnvironment, when given, is a block of
// NAME=value strings ending with an empty string. lpCurrentDirectory, when
// given, is the child's working directory. Creation flags and the start-up
// information's window state have no effect. The thread handle and id are
// those of the main thread, whose id equals the process id.
// Every text (names, command line, environment block, directory) is in the
// ANSI code page and reaches the program in UTF-8 (see codepage.h).
// FALSE with the last error set (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_DIRECTORY, ERROR_BAD_EXE_FORMAT, ERROR_INVALID_PARAMETER, ...).
VELPLATFORM_API BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                                    LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                    DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                                    LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);

// The verb "open" (or none): an executable file runs directly with
// lpParameters split as by CreateProcessA; any other existing file or folder
// is handed, as one absolute path, to xdg-open when it is on PATH. A
// relative lpFile is looked for in lpDirectory (or the current directory),
// then, without a slash, as a program on PATH. lpDirectory is the working
// directory of the started program. The texts are in the ANSI code page, as
// for CreateProcessA. On success hInstApp is above 32 and
// hProcess (with SEE_MASK_NOCLOSEPROCESS) the started process. On failure
// FALSE, hInstApp an SE_ERR_ code and the last error set
// (ERROR_FILE_NOT_FOUND, ERROR_NO_ASSOCIATION, ...).
VELPLATFORM_API BOOL ShellExecuteExA(SHELLEXECUTEINFOA* pExecInfo);

// STILL_ACTIVE while the process runs; its exit status once it has ended
// (128 + the signal number when a signal ended it).
VELPLATFORM_API BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// 0 (last error ERROR_INVALID_HANDLE) for anything but a process handle.
VELPLATFORM_API DWORD GetProcessId(HANDLE hProcess);
// Waits until the process shows a top-level window (0), the time runs out
// (WAIT_TIMEOUT) or the process ends (WAIT_FAILED). Without a display no
// window can come, and it fails at once, as it does on Windows for a
// process without a message queue.
VELPLATFORM_API DWORD WaitForInputIdle(HANDLE hProcess, DWORD dwMilliseconds);
// Always succeeds: X11 puts no limit on who may set the foreground.
VELPLATFORM_API BOOL AllowSetForegroundWindow(DWORD dwProcessId);

// A snapshot of the running processes (TH32CS_SNAPPROCESS; thread entries
// are not kept) read from /proc. It lists the process ids when it is taken;
// a walk reads each entry when it first reaches it, and leaves out zombies
// and processes that ended meanwhile. Kernel threads are left out too: they
// are not processes (Windows lists none of its own kernel's threads). An
// entry holds the process id and the executable file name: from the exe
// link, else argv[0], else the kernel's command name. Beside it, szStartName
// is the file name of the path it was started by: argv[0]'s, else the
// command name (the kernel's, cut to 15 bytes), else the executable's. Both
// are read as UTF-8 (a byte that is no UTF-8 gives U+FFFD), cut to
// MAX_PATH - 1 characters and 0-terminated; the other fields are 0,
// pcPriClassBase 8.
// th32ProcessID is ignored. INVALID_HANDLE_VALUE with
// the last error set when /proc cannot be read. Close with CloseHandle.
VELPLATFORM_API HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
// The first or next entry; lppe->dwSize must be sizeof(PROCESSENTRY32W)
// (else ERROR_BAD_LENGTH). FALSE with ERROR_NO_MORE_FILES after the last.
VELPLATFORM_API BOOL Process32FirstW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe);
VELPLATFORM_API BOOL Process32NextW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe);

// No virtual DOS machine exists here: no task is enumerated, 0 is returned.
VELPLATFORM_API INT VDMEnumTaskWOWEx(DWORD dwProcessId, TASKENUMPROCEX fp, LPARAM lparam);
