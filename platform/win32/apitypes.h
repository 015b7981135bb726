#pragma once
// The Windows types that the library's public headers name (DWORD, HANDLE,
// HWND, HMODULE, FARPROC, SECURITY_ATTRIBUTES, PROCESS_INFORMATION) and no
// more of the API. On Windows they come from the API's own small headers, so
// that a host's winsock2.h still works after ours and our headers define no
// min or max macros; elsewhere from our POSIX layer.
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
#  include <win32/win32.h>
#endif
