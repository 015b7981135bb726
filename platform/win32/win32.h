// SPDX-License-Identifier: BSL-1.0
#pragma once
// The Windows API subset that the library calls. On Windows this is the real
// API; elsewhere it is our POSIX implementation of just these functions and
// types, so that the library's algorithms are written once.
#if defined(_WIN32)
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>
#  include <shellapi.h>
#  include <tlhelp32.h>
#  include <vdmdbg.h>
#  include <stdio.h>
#  include <string.h>
#  include <wchar.h>
#else
#  include <win32/types.h>
#  include <win32/error.h>
#  include <win32/crt.h>
#  include <win32/handle.h>
#  include <win32/systime.h>
#  include <win32/process.h>
#  include <win32/window.h>
#  include <win32/heap.h>
#  include <win32/module.h>
#  include <win32/security.h>
#endif
