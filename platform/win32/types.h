// SPDX-License-Identifier: BSL-1.0
#pragma once
// Windows base types with their Windows meanings and widths (DWORD is 32
// bits). Pointer-sized types follow the machine.
#include <VelPlatformExport.h>
#include <win32/apitypes.h>

#include <cstddef>
#include <cstdint>

// Gives the Windows API's type names their Windows meaning on other platforms. Integer names such
// as DWORD and LONG stay 32 bits wide on every machine, while handles, message parameters and the
// _PTR types are as wide as a pointer. Names taken from velwin32 are plain aliases, so both
// spellings are one type and need no cast.
typedef velwin32::DWORD DWORD;
typedef std::int32_t BOOL;
typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
// Not long, which has 64 bits on 64-bit Linux.
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::uint32_t UINT;
typedef std::int32_t INT;
typedef std::size_t SIZE_T;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef std::uintptr_t DWORD_PTR;
typedef std::uint64_t ULONGLONG;
typedef ULONG_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef wchar_t WCHAR;
typedef char CHAR;
typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;
typedef BOOL* LPBOOL;

// Handles are opaque pointers, as on Windows (apitypes.h).
typedef velwin32::HANDLE HANDLE;
typedef HANDLE* LPHANDLE;
typedef velwin32::HWND HWND;
typedef velwin32::HINSTANCE HINSTANCE;
typedef velwin32::HMODULE HMODULE;
typedef HANDLE HLOCAL;
typedef HANDLE HKEY;
typedef velwin32::FARPROC FARPROC;

typedef velwin32::SECURITY_ATTRIBUTES SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define WINAPI
#define CALLBACK

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// All bits set, so it differs from null, and a test for one does not catch the other.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu
