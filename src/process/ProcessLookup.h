// SPDX-License-Identifier: BSL-1.0
#pragma once
// Internal to the process manager: one process of a snapshot, looked at
// without walking the snapshot.
#include <win32/win32.h>

namespace velcore {
namespace process {

enum class E_ProcessLookup
{
    listed,    // a process snapshot taken now lists it: entry holds its entry
    notListed, // a snapshot taken now does not list it
    unknown    // cannot tell without the snapshot: walk it
};

// What a process snapshot (CreateToolhelp32Snapshot) taken now would hold
// for processId, found from that process alone: on Linux its /proc entry, on
// Windows the process opened by its id and its image name. entry then holds
// what the snapshot's entry would hold for the names the process is found
// by (ProcessNames) and its id. unknown where the process alone does not
// tell (a process that cannot be opened, one that has ended while others
// still hold it, the system's own; a snapshot that cannot be taken).
E_ProcessLookup LookUpProcess(DWORD processId, PROCESSENTRY32W& entry);

} // namespace process
} // namespace velcore
