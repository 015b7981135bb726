// SPDX-License-Identifier: BSL-1.0
#pragma once
// Dynamic library loading and named mutexes.
#include <win32/types.h>

#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u

// Loads the shared library lpLibFileName (dlopen, symbols resolved at once;
// the name in UTF-8). A name with a slash is a path; any other name is looked
// up as the dynamic loader does. hFile must be null.
// LOAD_WITH_ALTERED_SEARCH_PATH is accepted: a library's own dependencies
// follow its run path. On failure null, with the last error
// ERROR_MOD_NOT_FOUND (126) for a missing file or dependency,
// ERROR_BAD_EXE_FORMAT (193) for a file that is no library of this machine,
// ERROR_ACCESS_DENIED (5), or ERROR_INVALID_PARAMETER. Each successful load
// must be matched by one FreeLibrary.
VELPLATFORM_API HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
// The address of an exported symbol, or null (ERROR_PROC_NOT_FOUND; for a
// module that LoadLibraryExW did not return, ERROR_INVALID_HANDLE). The name
// is compared byte for byte, as Windows compares export names.
// Ordinals (values below 0x10000) are not supported and give null.
VELPLATFORM_API FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Releases one load of the module; FALSE (ERROR_INVALID_HANDLE) for a
// module that is not loaded.
VELPLATFORM_API BOOL FreeLibrary(HMODULE hLibModule);

// The calling thread's error mode: which error boxes the system may show
// while this thread loads a library or opens a file. This layer shows none;
// it keeps the mode per thread, as Windows does, so that code which sets
// and restores it behaves alike on both systems. A thread starts with 0.
#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOGPFAULTERRORBOX 0x0002u
#define SEM_NOOPENFILEERRORBOX 0x8000u
VELPLATFORM_API DWORD GetThreadErrorMode();
// Sets the calling thread's mode and hands back the previous one through
// lpOldMode (when not null). FALSE with ERROR_INVALID_PARAMETER, and the
// mode unchanged, for a flag other than the three above.
VELPLATFORM_API BOOL SetThreadErrorMode(DWORD dwNewMode, LPDWORD lpOldMode);

// A mutex as Windows has it: owned by one thread, recursive for that thread,
// abandoned (WAIT_ABANDONED to the next waiter, who then owns it) when its
// owner ends without releasing it. A named one is shared by every process
// that creates or opens the name (compared in UTF-8); the prefixes "Global\"
// and "Local\" are accepted and name the same mutex as the bare name. Opening
// an existing name gives a new handle with the last error
// ERROR_ALREADY_EXISTS and ignores bInitialOwner; creating it sets the last
// error to 0. Null on failure (ERROR_BAD_PATHNAME for a name with a backslash
// after the prefix, ERROR_FILENAME_EXCED_RANGE for a name too long,
// ERROR_ACCESS_DENIED for one of another user). Acquire with
// WaitForSingleObject, release with ReleaseMutex, close with CloseHandle; the
// name lives while handles to it are open.
VELPLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
// Releases one level of ownership; FALSE with ERROR_NOT_OWNER when the
// calling thread does not own the mutex.
VELPLATFORM_API BOOL ReleaseMutex(HANDLE hMutex);
