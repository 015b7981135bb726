// SPDX-License-Identifier: BSL-1.0
#pragma once
// The Windows types that the library's public headers name (DWORD, HANDLE,
// HWND, HMODULE, FARPROC, PROCESS_INFORMATION, SECURITY_ATTRIBUTES) and no more of the API. On
// Windows they come from the API's own small headers, so that a host's
// winsock2.h still works after ours and our headers define no min or max
// macros. Elsewhere they live in namespace velwin32 and nothing is put into
// the global namespace, and no macro is defined: a host's own BOOL, TRUE or
// X11's types stay its own. The public headers name them through aliases in
// their own classes; a host that wants the Windows names themselves includes
// <win32/win32.h>, the whole stand-in API.
#if defined(_WIN32)
#  if !defined(NOMINMAX)
#    define NOMINMAX
#    define VELWIN32_APITYPES_NOMINMAX
#  endif
#  include <windef.h>
#  include <minwinbase.h>
#  include <processthreadsapi.h>
#  if defined(VELWIN32_APITYPES_NOMINMAX)
#    undef NOMINMAX
#    undef VELWIN32_APITYPES_NOMINMAX
#  endif
#else
#  include <cstdint>

namespace velwin32 {

typedef std::uint32_t DWORD;
// Handles are opaque pointers, as on Windows.
typedef void* HANDLE;
struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef std::intptr_t (*FARPROC)();

// Security attributes of a new kernel object. The POSIX implementation
// takes them and uses none (its handles are never inherited).
struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    void* lpSecurityDescriptor;
    std::int32_t bInheritHandle; // a BOOL
};

// What CreateProcessA gives of a new process.
struct PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

} // namespace velwin32
#endif

// The names a public header uses inside its own classes: the Windows types
// on Windows, velwin32's elsewhere.
#if defined(_WIN32)
#  define VELWIN32_API_TYPES
#else
#  define VELWIN32_API_TYPES                                   \
      typedef ::velwin32::DWORD DWORD;                         \
      typedef ::velwin32::HANDLE HANDLE;                       \
      typedef ::velwin32::HWND HWND;                           \
      typedef ::velwin32::HMODULE HMODULE;                     \
      typedef ::velwin32::FARPROC FARPROC;                     \
      typedef ::velwin32::PROCESS_INFORMATION PROCESS_INFORMATION;    \
      typedef ::velwin32::SECURITY_ATTRIBUTES SECURITY_ATTRIBUTES;
#endif
