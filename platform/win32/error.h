// SPDX-License-Identifier: BSL-1.0
#pragma once
// Error codes and texts: a thread-local last-error code, errno mapped to
// the Win32 codes, and the texts Windows writes for those codes.
#include <win32/types.h>

#include <cstdarg>

#define ERROR_SUCCESS 0u
#define NO_ERROR 0u
#define ERROR_INVALID_FUNCTION 1u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_TOO_MANY_OPEN_FILES 4u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_BAD_FORMAT 11u
#define ERROR_INVALID_DATA 13u
#define ERROR_OUTOFMEMORY 14u
#define ERROR_NOT_READY 21u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_FILE_EXISTS 80u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_BROKEN_PIPE 109u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#define ERROR_BAD_PATHNAME 161u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_BAD_EXE_FORMAT 193u
#define ERROR_FILENAME_EXCED_RANGE 206u
#define ERROR_WAIT_TIMEOUT 258u
#define ERROR_NO_MORE_ITEMS 259u
#define ERROR_DIRECTORY 267u
#define ERROR_NOT_OWNER 288u
#define ERROR_MR_MID_NOT_FOUND 317u
#define ERROR_INVALID_ADDRESS 487u
#define ERROR_NOACCESS 998u
#define ERROR_NO_ASSOCIATION 1155u
#define ERROR_INVALID_WINDOW_HANDLE 1400u
#define ERROR_TIMEOUT 1460u

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu

#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define MAKELANGID(p, s) ((static_cast<WORD>(s) << 10) | static_cast<WORD>(p))

VELPLATFORM_API DWORD GetLastError();
VELPLATFORM_API void SetLastError(DWORD code);

// From the system message table only (FORMAT_MESSAGE_FROM_SYSTEM); inserts
// are never expanded. With FORMAT_MESSAGE_ALLOCATE_BUFFER, lpBuffer is taken
// as a pointer to the pointer that receives a buffer that LocalFree
// releases. Returns the number of characters written without the
// terminator, or 0 (last error ERROR_MR_MID_NOT_FOUND for an unknown code).
// The A form gives the text in the ANSI code page, the W form in UTF-32.
VELPLATFORM_API DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                     LPSTR lpBuffer, DWORD nSize, va_list* Arguments);
VELPLATFORM_API DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                     LPWSTR lpBuffer, DWORD nSize, va_list* Arguments);
// Frees a buffer that FormatMessage allocated; returns null on success.
VELPLATFORM_API HLOCAL LocalFree(HLOCAL hMem);

namespace velwin32 {
// The Win32 code for an errno value (ENOENT -> 2, EACCES -> 5, ...).
VELPLATFORM_API DWORD ErrorFromErrno(int error);
// SetLastError(ErrorFromErrno(error)).
VELPLATFORM_API void SetLastErrorFromErrno(int error);
// The system text of a code as Windows writes it, ending with "\r\n", in
// UTF-8; empty for a code without text.
VELPLATFORM_API const char* SystemMessage(DWORD code);
} // namespace velwin32
