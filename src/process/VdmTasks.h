// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal to the process manager: the 16-bit tasks of a virtual DOS machine.
#include <win32/win32.h>

namespace velcore {
namespace process {

// VDMEnumTaskWOWEx(processId, callback, data): calls callback for each 16-bit
// task of the virtual DOS machine processId and returns how many it visited.
// Where the system has no virtual DOS machine (64-bit Windows has no
// vdmdbg.dll entry point, other systems no VDM at all) it visits nothing and
// returns 0; on Windows that absence is logged once.
INT EnumVdmTasks(DWORD processId, TASKENUMPROCEX callback, LPARAM data);

} // namespace process
} // namespace velcore
