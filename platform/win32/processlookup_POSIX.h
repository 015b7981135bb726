// SPDX-License-Identifier: BSL-1.0
#pragma once
// One process of a toolhelp snapshot, read without taking the snapshot.
#include <win32/process.h>

namespace velwin32 {

enum class E_ProcessLookup
{
    listed,    // a snapshot taken now lists the process: entry holds it
    notListed, // a snapshot taken now does not list it
    noSnapshot // no snapshot can be taken (CreateToolhelp32Snapshot fails)
};

// What CreateToolhelp32Snapshot and a walk over it would give for the
// process pid if taken now, read from that process's /proc entry alone: the
// same entry (process id, szExeFile, szStartName and the other fields) by
// the same rules, or that it is not listed (no such process, a thread that
// leads no thread group, a kernel thread, a zombie). Costs a few reads of
// /proc/<pid>, whatever the number of processes.
VELPLATFORM_API E_ProcessLookup LookUpProcessEntry(DWORD pid, PROCESSENTRY32W& entry);

} // namespace velwin32
