// SPDX-License-Identifier: BSL-1.0
#pragma once
// Clock, sleep and thread identity.
#include <win32/types.h>

// Milliseconds since system start (monotonic); the 32-bit value wraps after
// 49.7 days, the 64-bit one does not.
VELPLATFORM_API DWORD GetTickCount();
VELPLATFORM_API ULONGLONG GetTickCount64();
VELPLATFORM_API void Sleep(DWORD milliseconds);
// The kernel's id of the calling thread.
VELPLATFORM_API DWORD GetCurrentThreadId();
VELPLATFORM_API DWORD GetCurrentProcessId();
