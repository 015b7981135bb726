// SPDX-License-Identifier: BSL-1.0
#pragma once
// The few C runtime functions of Windows' CRT that the library calls.
#include <win32/types.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>

#define _TRUNCATE (static_cast<std::size_t>(-1))
#define STRUNCATE 80
typedef int errno_t;

// As on Windows: at most count characters; no terminator when the text does
// not fit, and -1 then.
VELPLATFORM_API int _snprintf(char* buffer, std::size_t count, const char* format, ...);
VELPLATFORM_API int _vsnprintf(char* buffer, std::size_t count, const char* format, va_list args);

// Bounded formatting into sizeOfBuffer characters, always terminated. With
// count _TRUNCATE a longer result is cut to fit and -1 is returned; else
// the number of characters written. Never writes past the buffer.
VELPLATFORM_API int _vsnprintf_s(char* buffer, std::size_t sizeOfBuffer, std::size_t count, const char* format,
                                 va_list args);
VELPLATFORM_API int _vsnwprintf_s(wchar_t* buffer, std::size_t sizeOfBuffer, std::size_t count,
                                  const wchar_t* format, va_list args);
VELPLATFORM_API int _snprintf_s(char* buffer, std::size_t sizeOfBuffer, std::size_t count, const char* format, ...);

// Case-insensitive for A to Z only, as in Windows' default "C" locale,
// whatever locale the process set.
VELPLATFORM_API int _stricmp(const char* a, const char* b);
VELPLATFORM_API int _strnicmp(const char* a, const char* b, std::size_t count);
VELPLATFORM_API int _wcsicmp(const wchar_t* a, const wchar_t* b);
VELPLATFORM_API char* _strdup(const char* text);

// Converts a wide text to the ANSI code page, Windows-1252 (see codepage.h),
// whatever locale the process set; a character that it cannot hold becomes
// '?'. With count _TRUNCATE the text is cut to fit sizeInBytes (with its
// terminator). *pReturnValue receives the bytes written with the terminator.
VELPLATFORM_API errno_t wcstombs_s(std::size_t* pReturnValue, char* mbstr, std::size_t sizeInBytes,
                                   const wchar_t* wcstr, std::size_t count);
