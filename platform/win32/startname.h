// SPDX-License-Identifier: BSL-1.0
#pragma once
// The name a process of a toolhelp snapshot was started by, on every system.
#include <win32/win32.h>

namespace velwin32 {

// The file name of the path the process of entry was started by, without
// directory. Linux starts most programs through symbolic links
// (alternatives, versioned interpreters: /bin/sh runs dash), so our snapshot
// keeps that name beside the executable's own. Windows names a process after
// its image alone: there it is szExeFile.
inline const WCHAR* ProcessStartName(const PROCESSENTRY32W& entry)
{
#if defined(_WIN32)
    return entry.szExeFile;
#else
    return entry.szStartName;
#endif
}

} // namespace velwin32
